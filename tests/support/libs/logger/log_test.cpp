/*
 * Checks the short log calls and the text they produce: a caller tag cut out of the compiler's
 * function name, messages hidden by key, and overlong messages cut. The tag tests pass names
 * straight to callerTagFromFunctionName(), first real ones and then written-out ones.
 * LevelCallsTest registers a logger without a file and reads the printed lines back from the
 * cache. The list of hidden texts is static and outlives a test, so whoever fills it has to see
 * that it is emptied.
 */
#include "support/libs/logger/log.h"

#include "logger_test_support.h"
#include "support/libs/logger/logger.h"
#include "support/libs/logger/logger_tools.h"
#include "support/libs/logger/register_logger.h"

#include <QCoroTask>
#include <source_location>
#include <string>

namespace {
// Real names as the compiler spells them, captured from the kinds of code that log.
struct ServiceProbe {
    // current() has to be called inside the body being probed, since it reports the function in
    // which the call stands. As a default argument it would name the caller instead.
    std::string member() { return std::source_location::current().function_name(); }
    std::string constMember() const noexcept { return std::source_location::current().function_name(); }
    // The name read here is that of the lambda's own call operator, while the expected tag is the
    // member around it.
    std::string lambdaInside() {
        return [](int) { return std::string(std::source_location::current().function_name()); }(1);
    }
    std::string genericLambdaInside() {
        return [](auto) { return std::string(std::source_location::current().function_name()); }(1);
    }
    // Called with a std::pair, so a compiler that lists template arguments puts commas and angle
    // brackets into the name.
    template <typename T> std::string templated(T) { return std::source_location::current().function_name(); }
    static std::string staticMember() { return std::source_location::current().function_name(); }
    // The return type is itself a template, so where the compiler spells it out, the tag has to be
    // found behind more angle brackets.
    QCoro::Task<std::string> coroutine(const std::string&) {
        co_return std::source_location::current().function_name();
    }
    // A comparison has to return bool, so the name is left in lastName, which is mutable because
    // the operator is const.
    bool operator<(const ServiceProbe&) const {
        lastName = std::source_location::current().function_name();
        return false;
    }
    mutable std::string lastName;

    // The names of these three functions appear in the expected log lines, so renaming one changes
    // what the tests must expect.
    void sendPing() { logI(QStringLiteral("ping sent")); }
    void fail() { logE(QStringLiteral("send failed"), LogError(QStringLiteral("timeout"))); }
    void secret() { logW(QStringLiteral("token=ABC")); }
};

// Used with a std::map as T, to show that the class part of the tag loses its template arguments:
// Box.put.
template <typename T> struct Box {
    std::string put(T) { return std::source_location::current().function_name(); }
};

std::string freeFunction(int) {
    return std::source_location::current().function_name();
}

TEST(CallerTagTest, CompilerNamesOfRealCode) {
    ServiceProbe probe;
    (void)(probe < probe);
    // The table copies probe.lastName while it is being filled, so the comparison above has to run
    // first.
    const struct {
        std::string name;
        const char* tag;
    } cases[] = {
        {probe.member(), "ServiceProbe.member"},
        {probe.constMember(), "ServiceProbe.constMember"},
        {probe.lambdaInside(), "ServiceProbe.lambdaInside"},
        {probe.genericLambdaInside(), "ServiceProbe.genericLambdaInside"},
        {probe.templated(std::pair<int, int>{}), "ServiceProbe.templated"},
        {ServiceProbe::staticMember(), "ServiceProbe.staticMember"},
        {QCoro::waitFor(probe.coroutine("x")), "ServiceProbe.coroutine"},
        {probe.lastName, "ServiceProbe.operator<"},
        {Box<std::map<int, int>>().put({}), "Box.put"},
        {freeFunction(1), "freeFunction"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(callerTagFromFunctionName(c.name.c_str()), QString::fromLatin1(c.tag)) << c.name;
}

TEST(CallerTagTest, CompilerNameTexts) {
    // Spellings of different compilers are written out, so they are covered whichever compiler
    // builds the test. The tag keeps the innermost class and the function: "void ns::S::In::r()"
    // gives In.r. A lambda counts as the function around it, however deeply nested, and operators
    // keep their full name. Text from which no function can be read gives an empty tag.
    const struct {
        const char* name;
        const char* tag;
    } cases[] = {
        {"void ServiceTerminals::sendPing()", "ServiceTerminals.sendPing"},
        {"QCoro::Task<void> ns::ServiceRabbit::startListen(const RabbitMQConfig&)",
         "ServiceRabbit.startListen"},
        {"ServiceX::method()::<lambda(int)>", "ServiceX.method"},
        {"ServiceX::method()::<lambda(int)>::<lambda()>", "ServiceX.method"},
        {"ns::S::a()::<lambda(auto:11)> [with auto:11 = int]", "S.a"},
        {"void helper(int)", "helper"},
        {"helper(int)::<lambda()>", "helper"},
        {"void {anonymous}::helper()", "helper"},
        {"void (anonymous namespace)::Service::run()", "Service.run"},
        {"std::map<int, std::vector<int> > ns::S::c(const std::map<int, int>&)", "S.c"},
        {"std::function<void(int)> Factory::make(std::pair<int, int>) const", "Factory.make"},
        {"void ns::Box<T>::put(T) [with T = std::pair<int, int>]", "Box.put"},
        {"std::string Service::name[abi:cxx11]() const", "Service.name"},
        {"static void ns::S::st()", "S.st"},
        {"virtual void ns::S::v() noexcept", "S.v"},
        {"void ns::S::In::r()", "In.r"},
        {"ns::S::S()", "S.S"},
        {"ns::S::~S()", "S.~S"},
        {"bool ns::S::operator()(int) const", "S.operator()"},
        {"ns::S& ns::S::operator=(const ns::S&)", "S.operator="},
        {"bool ns::S::operator<(const ns::S&) const", "S.operator<"},
        {"Stream& Stream::operator<<(int)", "Stream.operator<<"},
        {"auto ns::S::operator<=>(const ns::S&) const", "S.operator<=>"},
        {"ns::S::operator bool() const", "S.operator bool"},
        {"ns::S::operator std::vector<int>() const", "S.operator std::vector<int>"},
        {"bool operator==(const A&, const B&)", "operator=="},
        {"<lambda()>", ""},
        {"void (* getHandler())(int)", ""},
        {"", ""},
        {"garbage without parameters", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(callerTagFromFunctionName(c.name), QString::fromLatin1(c.tag)) << c.name;
    EXPECT_EQ(callerTagFromFunctionName(nullptr), QString());
}

class LevelCallsTest : public LoggerFixture {
protected:
    void SetUp() override {
        LoggerFixture::SetUp();
        // Has to come after the base SetUp(), which resets the registry and would drop a logger
        // registered earlier.
        QCoro::waitFor(registerLogger(false));
    }
    void TearDown() override {
        // Done here rather than at the end of a test, so that a failed ASSERT cannot leave hidden
        // texts behind for later tests.
        LoggerTools::hideLogsWithThisText.clear();
        LoggerFixture::TearDown();
    }
};

TEST_F(LevelCallsTest, TagTheCallerAndAttachTheError) {
    ServiceProbe probe;
    probe.sendPing();
    probe.fail();
    logD(QStringLiteral("d"));
    logT(QStringLiteral("t"));
    const QStringList lines = cachedLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(withoutTimeStamp(lines[0]), "[I] [ServiceProbe.sendPing] ping sent");
    EXPECT_EQ(withoutTimeStamp(lines[1]), "[E] [ServiceProbe.fail] send failed  ERROR: timeout");
    // TEST_F turns a test into a class named after the suite and the test, with this code in its
    // TestBody(). That is the caller seen by a log call made directly in a test.
    EXPECT_EQ(withoutTimeStamp(lines[2]),
              "[D] [LevelCallsTest_TagTheCallerAndAttachTheError_Test.TestBody] d");
    EXPECT_EQ(withoutTimeStamp(lines[3]),
              "[T] [LevelCallsTest_TagTheCallerAndAttachTheError_Test.TestBody] t");
}

TEST_F(LevelCallsTest, HidingCoversTheMessageButKeepsTheCallerTag) {
    // Both keys occur in "token=ABC" when case is ignored; the one listed first is reported, hence
    // key[Token].
    LoggerTools::hideLogsWithThisText = {QStringLiteral("Token"), QStringLiteral("abc")};
    ServiceProbe().secret();
    TaggedLogger::info(*di<Logger>(), QStringLiteral("ToolsStorage"), QStringLiteral("key=x token=1"));
    TaggedLogger::error(*di<Logger>(), QStringLiteral("Request"), QStringLiteral("plain"), LogError("bad"));
    const QStringList lines = cachedLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(withoutTimeStamp(lines[0]),
              "[W] [ServiceProbe.secret] HIDED BY LoggerTools.collapseLogsWithThisText key[Token]");
    // Tagged records hide the tag together with the message.
    EXPECT_EQ(withoutTimeStamp(lines[1]), "[I] HIDED BY LoggerTools.collapseLogsWithThisText key[Token]");
    // Neither key matches here, so the tag simply stands before the message, without the brackets
    // a caller tag gets.
    EXPECT_EQ(withoutTimeStamp(lines[2]), "[E] Request plain  ERROR: bad");
}

TEST(LoggerToolsTest, ModifyLogMessage) {
    // A match replaces the whole message and names the key as it was configured, not as it was
    // found. The order of the list decides, not the position in the text: "second then first"
    // reports key[first]. Case is ignored for Cyrillic letters too.
    const struct {
        QStringList hide;
        const char* message;
        const char* expected;
    } cases[] = {
        {{}, "anything at all", "anything at all"},
        {{"secret"}, "no match here", "no match here"},
        {{"SeCrEt"}, "my SECRET value", "HIDED BY LoggerTools.collapseLogsWithThisText key[SeCrEt]"},
        {{"first", "second"},
         "second then first",
         "HIDED BY LoggerTools.collapseLogsWithThisText key[first]"},
        {{"Пароль"}, "пароль: 1234", "HIDED BY LoggerTools.collapseLogsWithThisText key[Пароль]"},
    };
    for (const auto& c : cases) {
        LoggerTools::hideLogsWithThisText = c.hide;
        EXPECT_EQ(LoggerTools::modifyLogMessage(QString::fromUtf8(c.message)), QString::fromUtf8(c.expected));
    }
    // This test has no fixture that would empty the list.
    LoggerTools::hideLogsWithThisText.clear();
}

TEST_F(LevelCallsTest, EveryLineIsCutToTheBoundWithItsLengthNoted) {
    const QString huge = QStringLiteral("x").repeated(1'000'000);
    logI(huge);
    logE(QStringLiteral("short"), LogError("bad"));
    const QStringList lines = cachedLines();
    ASSERT_EQ(lines.size(), 2);
    // The 200 spare characters leave room for the time stamp, level, caller tag and cut note. The
    // note gives the length of the message alone, 1000000, without what is printed before it.
    EXPECT_LT(lines[0].size(), LoggerTools::lineLimit + 200);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("… [cut: 1000000 characters in all]")))
        << lines[0].right(80).toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("short  ERROR: bad"))) << lines[1].toStdString();
    // Six characters with a bound of 3 keep "abc" and note the full length. A text of exactly 3 is
    // left alone, without a note.
    EXPECT_EQ(LoggerTools::bounded(QStringLiteral("abcdef"), 3),
              QStringLiteral("abc… [cut: 6 characters in all]"));
    EXPECT_EQ(LoggerTools::bounded(QStringLiteral("abc"), 3), QStringLiteral("abc"));
}

// Uses the base fixture directly, which registers no logger. A log call must then do nothing, not
// even write to the console.
TEST_F(LoggerFixture, CallsWithoutLoggerAreDroppedQuietly) {
    ServiceRegistry::instance().reset();
    EXPECT_NO_THROW({
        logI(QStringLiteral("early"));
        logE(QStringLiteral("early"), LogError("x"));
    });
    EXPECT_TRUE(console.isEmpty());
}
} // namespace
