// The names the scheme list shows: the default scheme under its translated name.
#include <QCoreApplication>

#include "schemes/scanner_cfg.h"

namespace qarn::twainui::gb {

void scanner_cfg::scheme_names(std::vector<std::string>& names) const {
    names.push_back(
        QCoreApplication::translate("QObject", "default_setting").toUtf8().toStdString());
    for (const auto& entry : list_) names.push_back(entry.first);
}

}  // namespace qarn::twainui::gb
