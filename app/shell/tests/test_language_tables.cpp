// The program's language tables, from its resources as start-up loads them: each language's
// table is there and translates every text the English table names, in its own language.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>
#include <QXmlStreamReader>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "source_conditions.h"
#include "startup.h"

using namespace qarn::app;

namespace {

using Key = std::pair<QString, QString>;  // context, source text

// The keys of a table in the source tree.
std::vector<Key> keysOf(const QString& tsFile) {
    std::vector<Key> keys;
    QFile file(tsFile);
    if (!file.open(QIODevice::ReadOnly)) return keys;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            keys.emplace_back(context, xml.readElementText());
    }
    return keys;
}

QString sourceFolder() {
    const char* dir = std::getenv("QARN_SOURCE_DIR");
    return dir ? QString::fromUtf8(dir) + "/app/shell/translations/" : QString();
}

struct Table {
    const char* language;
    const char* scan;        // act_acquire
    const char* complete;    // the question at the end of a scan
    const char* fullScreen;  // the full-screen window's title, the word its menu entry uses
};

const Table kTables[] = {
    {"chinese", "扫描", "本次扫描已完成，是否继续扫描？", "全屏"},
    {"chinese-trad", "掃描", "本次掃描已完成，是否繼續掃描？", "全螢幕"},
    {"english", "Scan", nullptr, "Full screen"},
    {"vietnam", "Quét", "Lần quét này đã hoàn tất. Bạn có muốn tiếp tục quét không?",
     "Toàn màn hình"},
};

TEST(LanguageTables, EachLanguageLoadsItsOwnTable) {
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.language);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString::fromLatin1(languageEntry(t.language).appTranslation)));
        EXPECT_EQ(translator.translate("MainWindow", "act_acquire"), QString::fromUtf8(t.scan));
        if (t.complete) {
            EXPECT_EQ(translator.translate(
                          "MainWindow", "This scan is complete. Do you want to continue scanning?"),
                      QString::fromUtf8(t.complete));
        }
    }
}

TEST(LanguageTables, TheFullScreenWindowSaysFullScreenAsItsMenuDoes) {
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.language);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString::fromLatin1(languageEntry(t.language).appTranslation)));
        const QString word = QString::fromUtf8(t.fullScreen);
        EXPECT_EQ(translator.translate("Dialog_FullScreen", "Full Screen"), word);
        EXPECT_TRUE(translator.translate("Dialog_FullScreen", "Exit fullscreen")
                        .contains(word, Qt::CaseInsensitive));
        // The Chinese menus say it with the same word.
        if (QByteArray(t.language).startsWith("chinese")) {
            EXPECT_TRUE(translator.translate("MainWindow", "act_fullscreen").contains(word));
        }
    }
}

TEST(LanguageTables, TheNewerTablesTranslateEveryTextTheEnglishOneNames) {
    const std::vector<Key> keys = keysOf(sourceFolder() + "Scanner_zh_EN.ts");
    ASSERT_GT(keys.size(), 50u);
    for (const char* language : {"chinese-trad", "vietnam"}) {
        SCOPED_TRACE(language);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString::fromLatin1(languageEntry(language).appTranslation)));
        for (const Key& k : keys)
            EXPECT_FALSE(
                translator.translate(k.first.toUtf8().constData(), k.second.toUtf8().constData())
                    .isEmpty())
                << k.first.toStdString() << " / " << k.second.toStdString();
    }
}

// Every condition a source answers has its words in each table, in that table's language.
TEST(LanguageTables, EverySourceConditionIsTranslated) {
    ASSERT_GT(sourceConditions().size(), 40u);
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.language);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString::fromLatin1(languageEntry(t.language).appTranslation)));
        for (const SourceCondition& c : sourceConditions()) {
            const QString text = translator.translate("MainWindow", c.text);
            EXPECT_FALSE(text.isEmpty()) << c.text;
            if (std::strcmp(t.language, "english") != 0) {
                EXPECT_NE(text, QString::fromLatin1(c.text)) << c.text;
            }
        }
        for (const char* sentence : {"The scan could not be started: %1.", "The scan stopped: %1."})
            EXPECT_TRUE(translator.translate("MainWindow", sentence).contains("%1")) << sentence;
    }
}

}  // namespace

// Qt's own texts (the standard buttons of a box, the file dialog) come from Qt's table for the
// two Chinese languages, as the program holds it.
TEST(LanguageTables, QtsOwnTextsAreTranslatedInChinese) {
    const struct {
        const char* language;
        const char* yes;
    } cases[] = {{"chinese", "是(&Y)"}, {"chinese-trad", "是(&Y)"}};
    for (const auto& c : cases) {
        const LanguageEntry& entry = languageEntry(c.language);
        ASSERT_NE(entry.qtTranslation, nullptr) << c.language;
        QTranslator qt;
        ASSERT_TRUE(qt.load(QString::fromLatin1(entry.qtTranslation))) << entry.qtTranslation;
        QCoreApplication::installTranslator(&qt);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8(c.yes))
            << c.language;
        QCoreApplication::removeTranslator(&qt);
    }
}
