/*
 * Turns the list's change signals into a flat sequence of short names, and fills a temporary
 * folder with small JPEGs that tests add to the list by letter. The lambdas capture the log
 * itself, so a SignalLog must stay alive at its address while the list can still emit. After a
 * change, order() reads the items back as letters, so the expected order is one plain string.
 */
#include "support/list_fixture.h"

#include <QFileInfo>

namespace pages_test {

SignalLog::SignalLog(LumoThumbnail& list) {
    QObject::connect(&list, &LumoThumbnail::insertPosChanged,
                     [this](int, int) { names.push_back("insertPos"); });
    QObject::connect(&list, &LumoThumbnail::itemCountChanged,
                     [this](int, int) { names.push_back("itemCount"); });
    // The from and to values are kept beside the name, so a test can check which way the current
    // index moved.
    QObject::connect(&list, &LumoThumbnail::curItemIndexChanged, [this](int from, int to) {
        names.push_back("curItemIndex");
        curIndexChanges.emplace_back(from, to);
    });
    QObject::connect(
        &list, &LumoThumbnail::curItemInfoChanged,
        [this](LumoThumbItemInfo, LumoThumbItemInfo) { names.push_back("curItemInfo"); });
    QObject::connect(
        &list, &LumoThumbnail::selectedItemsIndexsChanged,
        [this](std::vector<int>, std::vector<int>) { names.push_back("selectedIndexs"); });
    QObject::connect(&list, &LumoThumbnail::selectedItemsInfosChanged,
                     [this](std::vector<LumoThumbItemInfo>, std::vector<LumoThumbItemInfo>) {
                         names.push_back("selectedInfos");
                     });
    QObject::connect(&list, &LumoThumbnail::itemInfosChanged,
                     [this](std::vector<LumoThumbItemInfo>, std::vector<LumoThumbItemInfo>) {
                         names.push_back("itemInfos");
                     });
    QObject::connect(&list, &LumoThumbnail::itemFileModified, [this](int index, LumoThumbItemInfo) {
        names.push_back("itemFileModified");
        modifiedIndexes.push_back(index);
    });
}

void ListTest::SetUp() {
    for (char c = 'a'; c <= 'h'; ++c) writeJpeg(page(c), 32, 24);
    list.resize(400, 300);
}

void ListTest::addLetters(const std::string& letters) {
    std::vector<QString> names;
    for (char c : letters) names.push_back(page(c));
    // A fatal assertion returns from this helper alone; the calling test carries on after it.
    ASSERT_TRUE(list.addItems(names));
}

std::string ListTest::order() const {
    std::vector<LumoThumbItemInfo> infos;
    list.getItemInfos(infos);
    std::string letters;
    // baseName() stops at the first dot, so items c.jpg, a.jpg, b.jpg read as "cab".
    for (const auto& info : infos) letters += QFileInfo(info.fileName).baseName().toStdString();
    return letters;
}

}  // namespace pages_test
