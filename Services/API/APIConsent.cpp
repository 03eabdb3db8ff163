#include "Services/API/APIConsent.h"

APIConsent::APIConsent(MainQueue& queue, APIConsentPresenter& presenter) : queue_(queue), presenter_(presenter) {}

APIConsent::~APIConsent() {
    if (current_) {
        current_->timeout.cancel();
        current_->readiness.cancel();
        presenter_.close();
    }
}

APIConsent::QuestionID APIConsent::ask(const std::string& name, const std::optional<std::string>& program,
                                       const std::vector<APIScope>& scopes, const std::optional<std::string>& reason,
                                       Answer answer) {
    APIConsentQuestion question;
    question.kind = APIConsentQuestion::Kind::access;
    question.title = "Allow access to the island?";
    question.name = name;
    question.program = program;
    question.scopes = scopes;
    if (reason && !reason->empty()) question.reason = reason;
    return present(std::move(question), std::move(answer));
}

APIConsent::QuestionID APIConsent::askToOpen(const std::string& appName, const std::string& target,
                                             const std::string& url, Answer answer) {
    APIConsentQuestion question;
    question.kind = APIConsentQuestion::Kind::openApp;
    question.title = "Open another app?";
    question.appName = appName;
    question.target = target;
    question.url = url;
    return present(std::move(question), std::move(answer));
}

APIConsent::QuestionID APIConsent::present(APIConsentQuestion question, Answer answer) {
    if (current_) finish(current_->id, false);
    auto next = std::make_unique<Question>();
    next->id = ++lastID_;
    next->answer = std::move(answer);
    const QuestionID id = next->id;
    AliveToken::Guard life = alive_.guard();
    next->timeout = queue_.postAfter(kTimeout, [this, life, id] {
        if (life) finish(id, false);
    });
    next->readiness = queue_.postAfter(kAllowDelay, [this, life, id] {
        if (!life || !current_ || current_->id != id) return;
        current_->ready = true;
        presenter_.enableAllow();
    });
    current_ = std::move(next);
    presenter_.show(question, [this, life, id](bool allowed) {
        if (!life || !current_ || current_->id != id) return;
        answerCurrent(allowed);
    });
    return id;
}

void APIConsent::answerCurrent(bool allowed) {
    if (!current_) return;
    if (allowed && !current_->ready) return;
    finish(current_->id, allowed);
}

void APIConsent::withdraw(QuestionID id) { finish(id, false); }

std::optional<APIConsent::QuestionID> APIConsent::current() const {
    return current_ ? std::optional<QuestionID>(current_->id) : std::nullopt;
}

void APIConsent::finish(QuestionID id, bool allowed) {
    if (!current_ || current_->id != id) return;  // answered already
    std::unique_ptr<Question> question = std::move(current_);
    question->timeout.cancel();
    question->readiness.cancel();
    presenter_.close();
    if (question->answer) question->answer(allowed);
}
