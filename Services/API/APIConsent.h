#pragma once

// The application's single consent window slot, for access requests and for
// opening another application from an API activity. Every question is
// answered exactly once: by a button, by Escape, after kTimeout seconds
// (no), by a newer question that replaces it (no), or by withdraw() (no).
// The allow button stays inert for the first kAllowDelay seconds, so a click
// meant for something else cannot grant access. Main thread only.

#include "Platform/AliveToken.h"
#include "Platform/MainQueue.h"
#include "Platform/WorkItem.h"
#include "Services/API/APIConsentPresenter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class APIConsent {
public:
    using Answer = std::function<void(bool allowed)>;
    using QuestionID = uint64_t;

    static constexpr double kTimeout = 120;
    static constexpr double kAllowDelay = 0.8;

    APIConsent(MainQueue& queue, APIConsentPresenter& presenter);
    ~APIConsent();
    APIConsent(const APIConsent&) = delete;
    APIConsent& operator=(const APIConsent&) = delete;

    // "Allow access to the island?"
    QuestionID ask(const std::string& name, const std::optional<std::string>& program,
                   const std::vector<APIScope>& scopes, const std::optional<std::string>& reason, Answer answer);
    // "Open another app?"
    QuestionID askToOpen(const std::string& appName, const std::string& target, const std::string& url, Answer answer);

    // Answers the question `id` with no, if it is the one on screen; any
    // other question on screen is left alone.
    void withdraw(QuestionID id);

    // The question on screen and whether its allow button works yet.
    std::optional<QuestionID> current() const;
    bool allowReady() const { return current_ && current_->ready; }

    // The answer as the window gives it; an allow before the delay is ignored.
    void answerCurrent(bool allowed);

private:
    struct Question {
        QuestionID id = 0;
        Answer answer;
        bool ready = false;
        WorkItem timeout;
        WorkItem readiness;
    };

    QuestionID present(APIConsentQuestion question, Answer answer);
    void finish(QuestionID id, bool allowed);

    MainQueue& queue_;
    APIConsentPresenter& presenter_;
    std::unique_ptr<Question> current_;
    QuestionID lastID_ = 0;
    AliveToken alive_;
};
