#pragma once

// The live activities and alerts that local API clients own, as wings
// beside the notch. At most kMaxPerClient activities per client; each is
// posted to the live-activity centre as "api.<client>.<id>" with a symbol or
// progress ring on the leading side and its text on the trailing side, and
// goes away when the client ends it, when its time is up, or when the client
// loses access. A client has at most one alert on screen. A click on an
// activity tells its owner (event "activity.clicked") and opens its link; a
// link to another application than the web browser is opened only after the
// user allowed it once for that client and scheme. Main thread only;
// nothing is kept across launches.

#include "IslandCore/API/APIClient.h"
#include "IslandCore/API/APIRequests.h"
#include "Platform/AliveToken.h"
#include "Platform/MainQueue.h"
#include "Platform/Published.h"
#include "Platform/SerialWorker.h"
#include "Platform/SoundPlayer.h"
#include "Platform/Workspace.h"
#include "Services/API/APIConsent.h"
#include "Services/Island/LiveActivityCenter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class APIActivities {
public:
    static constexpr size_t kMaxPerClient = 5;
    static constexpr double kAlertDuration = 3;

    // What the server does for the activities: the click event and the
    // remembered link approvals.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void activityClicked(const std::string& clientID, const std::string& activityID) = 0;
        virtual bool hasApproved(const std::string& scheme, const std::string& clientID) const = 0;
        virtual void approve(const std::string& scheme, const std::string& clientID) = 0;
    };

    struct Backends {
        MainQueue& queue;
        LiveActivityCenter& centre;
        SoundPlayer& sounds;
        // Finds the application a link opens (off the main thread) and opens it.
        Workspace& workspace;
        APIConsent& consent;
    };

    explicit APIActivities(Backends backends);
    ~APIActivities();
    APIActivities(const APIActivities&) = delete;
    APIActivities& operator=(const APIActivities&) = delete;

    void setOwner(Owner* owner) { owner_ = owner; }

    // The client's activity ids, ascending.
    std::vector<std::string> ids(const APIClient& client) const;
    // Creates or replaces an activity; true when it is new. Throws 409
    // "too_many_activities" for a sixth new one.
    bool set(const std::string& id, const ActivityRequest& request, const APIClient& client);
    // Ends an activity; false when the client has none of that id.
    bool end(const std::string& id, const APIClient& client);
    void endAll(const std::string& clientID);
    void alert(const AlertRequest& request, const APIClient& client);

    // The last accepted request of each live activity, by wing id.
    const std::map<std::string, ActivityRequest>& items() const { return state_->items; }

    // What a click on the activity's wing does (the wing's tap action).
    void click(const std::string& wingID);

private:
    struct Ownership {
        std::string clientID;
        std::string id;
    };
    // Shared with the wing builders, which may outlive a post.
    struct State {
        std::map<std::string, ActivityRequest> items;
        Published<int64_t> revision{0};
    };

    // The request kept under the wing id; the state is held by the caller.
    static const ActivityRequest* requestIn(const std::shared_ptr<State>& state, const std::string& wingID);
    void forget(const std::string& wingID);
    void scheduleCleanup(const std::string& wingID, LiveActivityRef posted, double delay);
    void open(const std::string& link, const APIClient& client);

    Backends backends_;
    Owner* owner_ = nullptr;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::map<std::string, Ownership> owners_;
    std::map<std::string, APIClient> clientOf_;  // the client record taken when the activity was set
    int64_t alertNumber_ = 0;
    std::map<std::string, std::string> shownAlerts_;
    AliveToken alive_;
    SerialWorker lookups_;
};
