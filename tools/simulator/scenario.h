#pragma once

// A cashier's session as the terminal side plays it to the guest display: a list of steps, each a
// whole order context published after a delay.
//
// The file is one JSON object:
//
//   {
//     "name": "Обед в кафе",                       optional, shown in the log
//     "steps": [
//       { "label": "idle: greeting slides",        required, one line of the log
//         "delay_ms": 0,                           wait before this step (default 0), scaled by --speed
//         "context": { ...a whole context... } },  the first step must carry one
//       { "label": "order opened",
//         "delay_ms": 2500,
//         "patch": { "orderOpened": true, "order": { ... } } },
//       { "label": "borscht",
//         "delay_ms": 2000,
//         "append": { "order.orderItems": [ { ...one position... } ] } }
//     ]
//   }
//
// Each step starts from the context of the step before it:
//   - "context" replaces it whole;
//   - "patch" is merged into it as a JSON merge patch (RFC 7386): objects merge key by key, any
//     other value (lists too) replaces the old one, and null removes the key;
//   - "append" adds the listed values to the end of the lists it names by a dotted path ("order.
//     orderItems"); a missing list is made. It is applied after "patch".
// A step may combine "patch" and "append"; "context" stands alone.
//
// Every text that contains "{pictures}" gets the address of the pictures the simulator serves in
// its place ("{pictures}/dish_borscht.jpg"). The context's "terminalId" is set when the scenario is
// played (to the POS terminal the display is paired with), so scenarios need not carry one.

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace simulator {

using Json = nlohmann::ordered_json;

struct Step {
    QString label;
    int delayMs = 0;
    Json context; // the whole context of this step, pictures already addressed
};

struct Scenario {
    QString name;
    std::vector<Step> steps;
};

// What is wrong with a scenario or context file; the text names the step.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a scenario file and works out every step's whole context; throws ScenarioError.
Scenario loadScenario(const QString& path, const QString& picturesBase);
// The same from the file's text; `origin` names it in errors.
Scenario parseScenario(const QByteArray& text, const QString& picturesBase, const QString& origin);
// A single context file (a JSON object), its pictures addressed; throws ScenarioError.
Json loadContext(const QString& path, const QString& picturesBase);

// Replaces "{pictures}" in every text of the value.
void addressPictures(Json& value, const QString& picturesBase);

} // namespace simulator
