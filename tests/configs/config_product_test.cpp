/*
 * Checks how ConfigProduct turns one settings file into values and a list of problems. The tests
 * write JSON into a temporary folder, build the object from that path and read its accessors, with
 * problems() telling what was rejected. The last test also covers an absent file and a path chosen
 * by the environment.
 */
#include "configs/config_product.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The QFile closes, and so flushes, when it goes out of scope at the return, before a
// ConfigProduct reads the path. The folder must outlive the use of that path.
QString writeFile(const QTemporaryDir& dir, const QByteArray& content) {
    const QString path = dir.filePath("guest_screen_config.json");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}
} // namespace

TEST(ConfigProductTest, ReadsEveryKnownKey) {
    QTemporaryDir dir;
    const auto path = writeFile(dir, R"({
        "terminals_url": "https://terminals.example.test", "payloads_url": "http://127.0.0.1:8443",
        "auth_url": "https://id.example.test", "auth_realm": "master", "auth_client_id": "display",
        "service_account_user": "guest-screen-app", "service_account_password": "s3cret-pass",
        "error_reporting_dsn": "", "loki_url": "", "loki_user": "", "loki_password": "", "loki_tenant": "",
        "figma_token": "", "dev_config_url": "", "dev_config_key": "", "dev_server_url": "", "settings_pin": "4321", "screen": 2,
        "figma_api_url": "https://api.figma.example.test"
    })");
    ConfigProduct config(path);
    EXPECT_TRUE(config.problems().isEmpty()) << config.problems().join("\n").toStdString();
    EXPECT_EQ(config.terminalsUrl(), "https://terminals.example.test");
    EXPECT_EQ(config.payloadsUrl(), "http://127.0.0.1:8443");
    EXPECT_EQ(config.serviceAccountPassword(), "s3cret-pass");
    EXPECT_EQ(config.settingsPin(), "4321");
    EXPECT_EQ(config.figmaApiUrl(), "https://api.figma.example.test");
    // The file holds the number 2 and the accessor answers it as text; a fraction such as 1.5 is
    // refused in the next test.
    EXPECT_EQ(config.screen(), "2") << "a screen given by its number";
}

TEST(ConfigProductTest, BadFilesAndValuesFallBackToDefaultsWithoutLeakingValues) {
    struct Case {
        QByteArray content;
        const char* problem;
    };
    const Case cases[] = {
        {"{not json", "is not valid JSON"},
        // The parser's own report would quote what it last read.
        {R"({"service_account_password": "hunter2-secret" "loki_password": "x"})", "is not valid JSON"},
        {R"({"service_account_password": hunter2-secret})", "is not valid JSON"},
        {R"({"service_account_password": "hunter2-secret", "x": )" + QByteArray(100000, '['),
         "nesting deeper than 64 levels"},
        {"[1, 2]", "must hold a JSON object"},
        {R"({"auth_realm": 5})", "key[auth_realm] must be a text"},
        {R"({"terminals_url": "ftp://host"})", "key[terminals_url] is not an http(s) address"},
        {R"({"terminals_url": "no address at all"})", "key[terminals_url] is not an http(s) address"},
        {R"({"service_account_password": ["hunter2-secret"]})",
         "key[service_account_password] must be a text"},
        {"{}", "key[settings_pin] is missing"},
        {R"({"screen": 1.5})", "key[screen] must be a text"},
    };
    for (const auto& item : cases) {
        QTemporaryDir dir;
        ConfigProduct config(writeFile(dir, item.content));
        const QString problems = config.problems().join("\n");
        // Looks for a fragment, not the whole report: a file holding only a bad auth_realm also
        // lacks settings_pin, which is a problem of its own. Only 80 bytes of content are printed,
        // since one case holds 100000 brackets.
        EXPECT_TRUE(problems.contains(item.problem))
            << item.content.left(80).toStdString() << " -> " << problems.toStdString();
        // The marked value stands in broken and in well-formed JSON, so neither syntax errors nor
        // type errors may quote it.
        EXPECT_FALSE(problems.contains("hunter2")) << "a value reached the problem report";
        // No case gives a usable realm or address, so the defaults must stand in each.
        EXPECT_EQ(config.authRealm(), "master");
        EXPECT_EQ(config.terminalsUrl(), "");
    }
}

TEST(ConfigProductTest, MissingFileIsReportedAndEnvironmentChoosesThePath) {
    QTemporaryDir dir;
    ConfigProduct missing(dir.filePath("absent.json"));
    // A missing file gives one problem in all, not one more for each absent key. Fatal, because
    // first() needs an entry.
    ASSERT_EQ(missing.problems().size(), 1);
    EXPECT_TRUE(missing.problems().first().contains("cannot be read"));
    EXPECT_EQ(missing.serviceAccountUser(), "guest-screen-app");

    const auto path = writeFile(dir, R"({"auth_realm": "shop"})");
    qputenv("GUEST_SCREEN_CONFIG", path.toUtf8());
    // The path is taken during construction, so the variable can be removed before the assertions
    // and does not reach later tests.
    ConfigProduct fromEnvironment;
    qunsetenv("GUEST_SCREEN_CONFIG");
    EXPECT_EQ(fromEnvironment.path(), path);
    EXPECT_EQ(fromEnvironment.authRealm(), "shop");
}
