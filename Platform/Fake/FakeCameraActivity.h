#pragma once

// A camera whose use the test sets; setInUse() signals the change.

#include "Platform/CameraActivity.h"
#include "Platform/Subject.h"

class FakeCameraActivity final : public CameraActivity {
public:
    bool inUse() override {
        ++queries;
        return inUse_;
    }
    Publisher<std::monostate> changed() const override { return changed_.publisher(); }

    void setInUse(bool inUse) {
        inUse_ = inUse;
        changed_.send({});
    }

    int queries = 0;

private:
    bool inUse_ = false;
    Subject<std::monostate> changed_;
};
