/*
 * Reads scenario and context files and turns them into ready contexts. parseScenario carries one
 * running context from step to step: a step replaces it whole, or changes it with a merge patch
 * and then with appended list values. The step then stores its own copy, in which addressPictures
 * fills in where the pictures are. Malformed input ends in a ScenarioError that names the file
 * and, where it applies, the step, so a caller gets a complete scenario or none.
 */
#include "simulator/scenario.h"

#include <QFile>

namespace simulator {

namespace {
const std::string placeholder = "{pictures}";

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ScenarioError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

Json parseObject(const QByteArray& text, const QString& origin) {
    // With exceptions turned off, bad text comes back as a discarded value, which lets the error
    // below name the file.
    Json json = Json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded())
        throw ScenarioError(QStringLiteral("%1 is not JSON").arg(origin).toStdString());
    if (!json.is_object())
        throw ScenarioError(QStringLiteral("%1 does not hold a JSON object").arg(origin).toStdString());
    return json;
}

// Appends the values to the list at the dotted path, making the objects and the list on the way.
void appendAt(Json& context, const std::string& path, const Json& values, const QString& where) {
    // Walks down one key at a time. For "order.items" the node moves from the context to "order"
    // and then to "items"; indexing creates a missing key as null, and null then becomes an object
    // on the way or a list at the end.
    Json* node = &context;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = path.find('.', start);
        const std::string key =
            path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // An empty key comes from an empty path, a doubled dot or a dot at either end. The object
        // check has to come before the indexing below, which works by key.
        if (key.empty() || !node->is_object())
            throw ScenarioError(QStringLiteral("%1: \"append\" path %2 does not lead through objects")
                                    .arg(where, QString::fromStdString(path))
                                    .toStdString());
        node = &(*node)[key];
        // Leaves before the null check below, so a new last node can still become a list rather
        // than an object.
        if (dot == std::string::npos)
            break;
        if (node->is_null())
            *node = Json::object();
        start = dot + 1;
    }
    if (node->is_null())
        *node = Json::array();
    if (!node->is_array())
        throw ScenarioError(QStringLiteral("%1: \"append\" path %2 names no list")
                                .arg(where, QString::fromStdString(path))
                                .toStdString());
    for (const Json& value : values)
        node->push_back(value);
}
} // namespace

// Goes through nested objects and lists and changes string values in place. Object keys, numbers
// and other values stay as they are.
void addressPictures(Json& value, const QString& picturesBase) {
    if (value.is_object() || value.is_array()) {
        for (auto& [key, item] : value.items())
            addressPictures(item, picturesBase);
        return;
    }
    if (!value.is_string())
        return;
    std::string text = value.get<std::string>();
    const std::string base = picturesBase.toStdString();
    bool changed = false;
    // The search goes on behind the inserted text, so a base that itself contains the placeholder
    // cannot cause an endless loop. With the base "pics", "{pictures}/tea.jpg" becomes
    // "pics/tea.jpg" and the search resumes at position 4.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + base.size())) {
        text.replace(at, placeholder.size(), base);
        changed = true;
    }
    if (changed)
        value = text;
}

Scenario parseScenario(const QByteArray& text, const QString& picturesBase, const QString& origin) {
    const Json file = parseObject(text, origin);
    Scenario scenario;
    if (const auto name = file.find("name"); name != file.end() && name->is_string())
        scenario.name = QString::fromStdString(name->get<std::string>());
    const auto steps = file.find("steps");
    if (steps == file.end() || !steps->is_array() || steps->empty())
        throw ScenarioError(QStringLiteral("%1 has no \"steps\" list").arg(origin).toStdString());

    // Stays null until a step brings a whole context; the check for the first step relies on that.
    Json context;
    int number = 0;
    for (const Json& entry : *steps) {
        ++number;
        const QString where = QStringLiteral("%1, step %2").arg(origin).arg(number);
        if (!entry.is_object())
            throw ScenarioError(QStringLiteral("%1 is not an object").arg(where).toStdString());
        Step step;
        const auto label = entry.find("label");
        if (label == entry.end() || !label->is_string() || label->get<std::string>().empty())
            throw ScenarioError(QStringLiteral("%1 has no \"label\"").arg(where).toStdString());
        step.label = QString::fromStdString(label->get<std::string>());
        if (const auto delay = entry.find("delay_ms"); delay != entry.end()) {
            // The type is tested first, so the reads after it see an integer; 2.0 is refused as
            // well. The upper limit also makes the value fit the int it is stored in.
            if (!delay->is_number_integer() || delay->get<std::int64_t>() < 0 ||
                delay->get<std::int64_t>() > 3'600'000)
                throw ScenarioError(
                    QStringLiteral("%1: \"delay_ms\" must be a whole number from 0 to 3600000")
                        .arg(where)
                        .toStdString());
            step.delayMs = delay->get<int>();
        }

        const auto whole = entry.find("context");
        const auto patch = entry.find("patch");
        const auto append = entry.find("append");
        if (whole != entry.end()) {
            if (patch != entry.end() || append != entry.end())
                throw ScenarioError(
                    QStringLiteral("%1: \"context\" stands alone (no \"patch\" or \"append\" beside it)")
                        .arg(where)
                        .toStdString());
            if (!whole->is_object())
                throw ScenarioError(
                    QStringLiteral("%1: \"context\" is not an object").arg(where).toStdString());
            context = *whole;
        } else {
            if (context.is_null())
                throw ScenarioError(QStringLiteral("%1: the first step must carry a whole \"context\"")
                                        .arg(where)
                                        .toStdString());
            if (patch == entry.end() && append == entry.end())
                throw ScenarioError(QStringLiteral("%1 has none of \"context\", \"patch\", \"append\"")
                                        .arg(where)
                                        .toStdString());
            if (patch != entry.end()) {
                if (!patch->is_object())
                    throw ScenarioError(
                        QStringLiteral("%1: \"patch\" is not an object").arg(where).toStdString());
                // In a merge patch null removes a key, objects merge, and a list replaces the old
                // one whole. It runs before the append, so a step can set a list and extend it at
                // once.
                context.merge_patch(*patch);
            }
            if (append != entry.end()) {
                if (!append->is_object())
                    throw ScenarioError(
                        QStringLiteral("%1: \"append\" is not an object").arg(where).toStdString());
                for (const auto& [path, values] : append->items()) {
                    if (!values.is_array())
                        throw ScenarioError(QStringLiteral("%1: \"append\" of %2 is not a list")
                                                .arg(where, QString::fromStdString(path))
                                                .toStdString());
                    appendAt(context, path, values, where);
                }
            }
        }
        // The placeholders are filled in the step's copy, after the changes. The running context
        // keeps them, so later steps build on the text as written in the file.
        step.context = context;
        addressPictures(step.context, picturesBase);
        scenario.steps.push_back(std::move(step));
    }
    return scenario;
}

// The path doubles as the origin named in error messages.
Scenario loadScenario(const QString& path, const QString& picturesBase) {
    return parseScenario(readFile(path), picturesBase, path);
}

// Reads a single context on its own, with the same picture placeholders as in a scenario but no
// steps around it.
Json loadContext(const QString& path, const QString& picturesBase) {
    Json context = parseObject(readFile(path), path);
    addressPictures(context, picturesBase);
    return context;
}

} // namespace simulator
