/*
 * Writes small translation tables to a temporary asset folder and checks the rows, languages and
 * error text that TranslatorService reads from them. The asset root is shared by the process, so
 * the fixture points it at the temporary folder and restores it afterwards. The service looks for
 * assets/translate.txt below that root, which means a case must write its file before it reads.
 */
#include "support/libs/translator/translator_service.h"

#include "support/tools/asset_bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
using Values = std::vector<std::pair<QString, QString>>;

struct FileCase {
    const char* name;
    QByteArray content;
    std::vector<TranslateRow> rows;
    QStringList languages;
    QString errorText;
};

// QCoro::waitFor never returns when the awaited task throws: catch inside a coroutine instead.
QCoro::Task<QString> failureOf(QCoro::Task<ReadTranslateFileResult> task) {
    try {
        co_await std::move(task);
    } catch (const TranslateFileMissing& e) {
        co_return QString::fromUtf8(e.what());
    } catch (...) {
        co_return QStringLiteral("unexpected error type");
    }
    // An empty text means that the read did not fail.
    co_return QString();
}

class TranslatorServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before the root is replaced, or TearDown would restore the temporary
        // folder.
        previousRoot = AssetBundle::rootDir();
        AssetBundle::setRootDir(dir.path());
    }
    void TearDown() override { AssetBundle::setRootDir(previousRoot); }

    void writeAsset(const QByteArray& content) {
        QDir(dir.path()).mkpath("assets");
        QFile file(dir.filePath("assets/translate.txt"));
        // Truncating matters because the cases write the same file in turn, and a shorter table
        // would otherwise keep the tail of a longer one. A failed assertion leaves only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QTemporaryDir dir;
    QString previousRoot;
};
} // namespace

TEST_F(TranslatorServiceTest, ReadsEveryKindOfLine) {
    // Language names are trimmed and put in lower case, "En " becoming "en". Missing cells read as
    // empty text and cells beyond the languages are dropped. Blanks disappear from keys, "  two
    // words " becoming "twowords", and a line with a blank key gives no row. Backslash and n
    // become a line break even after another backslash, so two backslashes and n give one
    // backslash and a break.
    const std::vector<FileCase> cases{
        {"plain table",
         "Ключ\tru\ten\nhello\tПривет\tHello\nbye\tПока\tBye\n",
         {{"hello", {{"ru", "Привет"}, {"en", "Hello"}}}, {"bye", {{"ru", "Пока"}, {"en", "Bye"}}}},
         {"ru", "en"},
         ""},
        {"windows line ends",
         "Ключ\tRU\tEn \r\nhello\tПривет\tHello\r\nsolo\r\n\r\n",
         {{"hello", {{"ru", "Привет"}, {"en", "Hello"}}}, {"solo", {{"ru", ""}, {"en", ""}}}},
         {"ru", "en"},
         ""},
        {"fewer cells and extra cells",
         "Ключ\tru\ten\tde\nshort\tТолько\nlong\ta\tb\tc\td\te\n",
         {{"short", {{"ru", "Только"}, {"en", ""}, {"de", ""}}},
          {"long", {{"ru", "a"}, {"en", "b"}, {"de", "c"}}}},
         {"ru", "en", "de"},
         ""},
        {"blanks in the key",
         "Ключ\tru\n  two words \tДва слова\n \t\n",
         {{"twowords", {{"ru", "Два слова"}}}},
         {"ru"},
         ""},
        {"escaped line breaks",
         "Ключ\tr\\nu\tEN\nmulti\tодин\\nдва\tone\\n\nlast\t\\\\n\r\n",
         {{"multi", {{"r\nu", "один\nдва"}, {"en", "one\n"}}}, {"last", {{"r\nu", "\\\n"}, {"en", ""}}}},
         {"r\nu", "en"},
         ""},
        {"data before the header and a second header",
         "early\tx\nКлюч\tru\nmid\tсредний\nКлюч\ten\nlate\tlate text\n",
         {{"early", {}}, {"mid", {{"ru", "средний"}}}, {"late", {{"en", "late text"}}}},
         {"en"},
         ""},
        {"byte order mark and a broken line",
         "\xEF\xBB\xBFКлюч\tru\nbad\t\xFF\xFE\ngood\tхорошо",
         {{"good", {{"ru", "хорошо"}}}},
         {"ru"},
         QString("Неверный формат [bad\t") + QChar(0xFFFD) + QChar(0xFFFD) + "]\n"},
        {"empty file", "", {}, {}, ""},
    };
    for (const auto& fileCase : cases) {
        SCOPED_TRACE(fileCase.name);
        writeAsset(fileCase.content);
        const auto result = QCoro::waitFor(TranslatorService().readTranslate());
        // A later header replaces the languages of the earlier one. Rows already read keep their
        // values, and a row ahead of the first header has none.
        EXPECT_EQ(result.languages, fileCase.languages);
        // A line with broken UTF-8 is left out of the rows and quoted here with a replacement
        // character per bad byte. Reading continues with the next line.
        EXPECT_EQ(result.errorText, fileCase.errorText);
        // A fatal check, since the loop below indexes the expected rows by the position in the
        // result.
        ASSERT_EQ(result.rows.size(), fileCase.rows.size());
        for (size_t i = 0; i < result.rows.size(); ++i) {
            EXPECT_EQ(result.rows[i].key, fileCase.rows[i].key) << "row " << i;
            EXPECT_EQ(result.rows[i].values, fileCase.rows[i].values) << "row " << i;
        }
    }
}

TEST_F(TranslatorServiceTest, MissingAssetFailsTheRead) {
    const auto failure = QCoro::waitFor(failureOf(TranslatorService().readTranslate()));
    EXPECT_TRUE(failure.contains("assets/translate.txt")) << failure.toStdString();
}
