#pragma once

#include "app/models/app_context.h"

#include <QStringList>
#include <optional>

// Holds the current order context and announces every replacement on the event bus. Also
// remembers the images that failed to load, so promotions and idle slides never show them again
// in this process.
class ServiceAppContext {
public:
    // Replaces the context whole and posts one EventAppContextChanged, even for an identical record.
    void setContext(AppContext context);
    // Forgets the context without an event; the caller resets the navigation itself.
    void clear() {
        context_.reset();
        ++revision_;
    }
    // None at start and after clear.
    const AppContext* context() const { return context_ ? &*context_ : nullptr; }
    // Moves on every setContext and clear, so views can tell cheaply that the context changed.
    quint64 revision() const { return revision_; }

    // Promotions of the current order, in received order, without those whose image failed.
    QList<Promotion> getPromotions() const;
    // The idle slides of the current context, in received order, without those that failed.
    QStringList getGreetingPromoImages() const;

    // Records a URL once; the list only grows.
    void addFailedImageUrl(const QString& url);
    const QStringList& failedImageUrls() const { return failedImageUrls_; }

private:
    std::optional<AppContext> context_;
    QStringList failedImageUrls_;
    quint64 revision_ = 0;
};
