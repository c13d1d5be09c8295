#pragma once

#include "app/models/auth_data.h"

#include <QCoroTask>
#include <optional>

// Holds and persists the access token of the display's service account.
class ServiceAuth {
public:
    static constexpr const char* keyStorageAuthData = "ServiceAuth.keyStorageAuthData";

    // Restores the stored record. A stored text that does not decode is logged and dropped.
    void init();
    void setAuthData(const std::optional<AuthData>& data);
    const std::optional<AuthData>& authData() const { return authData_; }
    // The current access token; none when no record is held.
    std::optional<QString> accessToken() const;

    // A fresh password grant for the service account; the record is replaced only on success.
    QCoro::Task<AuthData> getNewToken(bool withProgressDialog);

    bool isContainsToken() const;
    void clear() { setAuthData(std::nullopt); }
    // Forgets the token and the pairing payload.
    void clearApp();

private:
    std::optional<AuthData> authData_;
};
