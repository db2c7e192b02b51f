// Scheme templates as Import reads them and writes them back: any file that decodes to a JSON
// object becomes a scheme file the store reads, in a fixed member order.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <future>

#include "qarnbase_core/file_rewrite.h"
#include "schemes/scanner_cfg.h"
#include "settings/scheme_template.h"

using namespace qarn::twainui;

namespace {

QJsonDocument doc(const char* json) { return QJsonDocument::fromJson(QByteArray(json)); }

TEST(SchemeTemplate, OrderedText) {
    struct {
        const char* json;
        const char* text;
    } cases[] = {
        {"{}", ""},
        {R"({"b":"2","global":{"ver":"4.61","cur":-1},"a":"x"})",
         "{\n  \"global\": {\"cur\":-1,\"ver\":\"4.61\"},\n  \"a\": \"x\",\n  \"b\": \"2\"\n}"},
        {R"({"global":{"cur":0}})", "{\n  \"global\": {\"cur\":0}\n}"},
        {R"({"n":4.61,"m":-1,"l":1000000,"k":true,"j":null,"i":"q\"t"})",
         "{\n  \"i\": \"q\\\"t\",\n  \"j\": null,\n  \"k\": true,\n  \"l\": 1e+06,\n"
         "  \"m\": -1,\n  \"n\": 4.61\n}"},
        {R"({"Z":"1","a":"2"})", "{\n  \"Z\": \"1\",\n  \"a\": \"2\"\n}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ordered_template_text(doc(c.json)).toStdString(), c.text) << c.json;
    EXPECT_TRUE(ordered_template_text(QJsonDocument()).isEmpty());
}

TEST(SchemeTemplate, DecodingIsLenientAndRefusesWhatIsNotJson) {
    const QByteArray object = QByteArray(R"({"global":{"cur":-1}})").toBase64();
    // Line breaks and stray characters are skipped; "=" ends the data.
    QByteArray noisy = object;
    noisy.insert(4, "\r\n*");
    EXPECT_TRUE(decode_template(noisy).isObject());
    EXPECT_TRUE(decode_template(object + "=garbage").isObject());
    for (const QByteArray& bad : {QByteArray(), QByteArray("===="), QByteArray("bm90IGpzb24=")})
        EXPECT_TRUE(decode_template(bad).isNull()) << bad.constData();
    EXPECT_TRUE(read_template_file(QStringLiteral("/nonexistent/t.cfg")).isNull());
}

// An object that names a member twice, however the name is written, is no template; distinct
// names that only look alike are.
TEST(SchemeTemplate, AMemberNamedTwiceIsRefused) {
    const struct {
        const char* json;
        bool refused;
    } cases[] = {
        {R"({"global":{"a":{},"a":{}}})", true},
        {R"({"global":{"cur":0},"global":"x"})", true},
        {R"({"x":[1,{"k":"1","k":"2"}]})", true},
        {R"({"a":1,"\u0061":2})", true},
        {R"({"\u00e9":1,"é":2})", true},
        {R"({"a\"":1,"a\\":2,"A":3,"a ":4})", false},
        {R"({"global":{"a":{"a":{"a":"a"}}},"a":[{"a":1},{"a":2}]})", false},
        {R"({"n":-1.5e+3,"t":true,"f":false,"z":null,"s":"\/\b\t"})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_template(QByteArray(c.json).toBase64()).isNull(), c.refused) << c.json;
    // Nesting beyond the reader's own limit is refused as the reader refuses it.
    const QByteArray deep = QByteArray(2000, '[') + QByteArray(2000, ']');
    EXPECT_TRUE(decode_template(deep.toBase64()).isNull());
}

TEST(SchemeTemplate, ImportedFileIsReadByTheStore) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("exported.cfg"));
    const QByteArray json =
        R"({"global":{"ver":"4.61","cur":0},"6F6666696365":{"mode":"E9BB91E799BD"}})";
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json.toBase64());
    }
    const QString target = dir.filePath(QStringLiteral("sub/RV41 Scanner 7b41.cfg"));
    ASSERT_TRUE(write_template_file(ordered_template_text(read_template_file(source)), target));
    // The new device file is the user's alone, as the store's own files are; a replaced file
    // keeps its permissions.
    EXPECT_EQ(QFile::permissions(target),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    ASSERT_TRUE(QFile::setPermissions(source, QFile::permissions(source) | QFile::ReadOther));
    const QFile::Permissions exported = QFile::permissions(source);
    ASSERT_TRUE(copy_template_file(target, source));
    EXPECT_EQ(QFile::permissions(source), exported);
    auto* store = new gb::scanner_cfg();
    store->load_file(target.toStdString());
    EXPECT_EQ(store->current_scheme_name(), "office");
    if (gb::sane_config_schm* s = store->find_scheme("office")) {
        std::string mode;
        EXPECT_TRUE(s->get_value("mode", mode));
        EXPECT_EQ(mode, "黑白");
        s->release();
    } else {
        ADD_FAILURE() << "no scheme 'office'";
    }
    store->release();
    // Nothing to write, or no place to write it: false.
    EXPECT_FALSE(write_template_file(QString(), target));
    EXPECT_FALSE(write_template_file(QStringLiteral("{}"), QStringLiteral("/proc/no/t.cfg")));
}

QByteArray content_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Import and Export replace the device's scheme file, or the user's chosen file: until the new
// file is complete the old one stays whole, and a failure leaves it as it was.
TEST(SchemeTemplate, ImportAndExportNeverCutTheFileTheyReplace) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("dev.cfg"));
    const QByteArray old_content(5000, 'A');
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old_content);
    }
    const QString big = QStringLiteral("{\n  \"a\": \"") + QString(20000, QLatin1Char('x')) +
                        QStringLiteral("\"\n}");
    // A disk that fills up part way.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool imported = write_template_file(big, target);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(imported);
    EXPECT_EQ(content_of(target), old_content);

    // Export from a file that cannot be read keeps the target.
    EXPECT_FALSE(copy_template_file(dir.filePath(QStringLiteral("none.cfg")), target));
    EXPECT_EQ(content_of(target), old_content);
    const QString source = dir.filePath(QStringLiteral("source.cfg"));
    ASSERT_TRUE(write_template_file(QStringLiteral("{}x"), source));
    EXPECT_TRUE(copy_template_file(source, target));
    EXPECT_EQ(content_of(target), content_of(source));
    // Nothing but the files themselves is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// An import that comes while a scheme save holds the folder's rewrite lock waits for the save to
// finish and then replaces its file: neither write is lost inside the other's cycle.
TEST(SchemeTemplate, ImportWaitsForASchemeSaveInTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("dev.cfg"));
    const QString imported = QStringLiteral("{\n  \"global\": {\"cur\":0}\n}");
    std::future<bool> import;
    {
        const qarn::base::folder_lock save(QFile::encodeName(target).toStdString());
        ASSERT_EQ(save.error(), 0);
        import = std::async(std::launch::async,
                            [&] { return write_template_file(imported, target);
    });
    // While the save holds the lock the import writes nothing.
    EXPECT_EQ(import.wait_for(std::chrono::seconds(2)), std::future_status::timeout);
    EXPECT_FALSE(QFile::exists(target));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("saved scheme");
}
ASSERT_TRUE(import.get());
EXPECT_EQ(content_of(target), imported.toUtf8().toBase64());
}  // namespace

}  // namespace
