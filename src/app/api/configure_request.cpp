/*
 * Adds the bearer token to outgoing requests and encodes values for use in URL paths.
 */
#include "app/api/configure_request.h"

#include "app/services/service_auth.h"
#include "support/app/service_registry.h"

#include <stdexcept>

void configureRequest(RequestOptions& options) {
    if (options.extra.contains(QStringLiteral("not_auth")))
        return;
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<ServiceAuth>())
        return;
    const auto token = registry.get<ServiceAuth>()->accessToken();
    if (token && !token->isEmpty())
        options.headers.set(QStringLiteral("Authorization"), "Bearer " + *token);
}

QString pathSegment(const QString& value) {
    // Percent encoding leaves dots unchanged, so "." and ".." would still act as path steps, and
    // an empty value would leave an empty segment.
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        throw std::invalid_argument("not a usable path segment: \"" + value.toStdString() + "\"");
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
