/*
 * Derives both text forms of a record from toJson(), which runs anew on each call, comparisons
 * included.
 */
#include "support/models/json_serializable_model.h"

#include "support/tools/json_exact.h"

std::string JsonSerializableModel::toJsonString() const {
    return JsonExact::dump(toJson());
}

QString JsonSerializableModel::toString() const {
    return className() + QStringLiteral(": ") + QString::fromStdString(toJsonString());
}
