// The page dialogs keep their choices in config.ini; the shell owns that file. The dialogs read
// and write through one PageConfig object that the shell replaces with its config.ini accessors.
// The default keeps the values in memory for the life of the process (what tests start from).
#ifndef QARN_APP_PAGES_PAGE_CONFIG_H
#define QARN_APP_PAGES_PAGE_CONFIG_H

#include <QHash>
#include <QString>

namespace qarn::pages {

class PageConfig {
public:
    virtual ~PageConfig() = default;
    virtual QString getString(const char* section, const char* key, const QString& defaultValue);
    virtual bool saveString(const char* section, const char* key, const QString& value);

    virtual int getInt(const char* section, const char* key, int defaultValue);
    virtual bool getBool(const char* section, const char* key, bool defaultValue);
    virtual bool saveInt(const char* section, const char* key, int value);
    virtual bool saveBool(const char* section, const char* key, bool value);

private:
    QHash<QString, QString> values_;
};

// The configuration in use; replacePageConfig(nullptr) puts the default back. The caller keeps
// ownership.
PageConfig& pageConfig();
void replacePageConfig(PageConfig* replacement);

}  // namespace qarn::pages

#endif
