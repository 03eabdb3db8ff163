#pragma once

// The wing renderers of custom kinds are registered once for the whole
// process (WingView::registerCustom), but the services they draw from belong
// to whoever registered the views. WingSources hands the renderers the
// sources installed last for as long as the installer keeps the returned
// owner (usually the section's view factory, which the feature registry
// holds), and nothing after, so a renderer never reaches a service that went.
//
//   struct MySources { MyService& service; };
//   auto owner = WingSources<MySources>::install({service});
//   WingView::registerCustom("my.kind", [](const std::string&) -> QWidget* {
//       if (const auto sources = WingSources<MySources>::current()) return new MyWing(sources->service);
//       return new QWidget;
//   });

#include <memory>
#include <utility>

template <typename Sources>
class WingSources {
public:
    // Makes `sources` the renderers' until the returned owner is released.
    [[nodiscard]] static std::shared_ptr<const Sources> install(Sources sources) {
        auto owner = std::make_shared<const Sources>(std::move(sources));
        slot() = owner;
        return owner;
    }

    // The sources installed last while their owner keeps them; null otherwise.
    static std::shared_ptr<const Sources> current() { return slot().lock(); }

private:
    static std::weak_ptr<const Sources>& slot() {
        static std::weak_ptr<const Sources> sources;
        return sources;
    }
};
