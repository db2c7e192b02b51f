// A page list whose questions and notes are answered by the test, the names of the change
// signals it emits in order, and a folder of small real page files a.jpg ... to hand.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

#include "pagelist/lumo_thumbnail.h"
#include "support/page_files.h"

namespace pages_test {

class AnsweringList : public LumoThumbnail {
public:
    bool answer = false;
    QStringList questions;
    QStringList notes;

protected:
    bool askYesNo(const QString& text) override {
        questions << text;
        return answer;
    }
    void showNote(const QString& text) override { notes << text; }
};

// Records the change signals' names in the order they arrive.
class SignalLog {
public:
    explicit SignalLog(LumoThumbnail& list);
    std::vector<std::string> names;
    std::vector<std::pair<int, int>> curIndexChanges;
    std::vector<int> modifiedIndexes;
    void clear() {
        names.clear();
        curIndexChanges.clear();
        modifiedIndexes.clear();
    }
};

class ListTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Page files named after the letters (one page each), in the folder.
    QString page(char letter) const { return dir.file(QString(QChar(letter)) + ".jpg"); }
    // Adds the single-page files of the letters in order at the end of the list.
    void addLetters(const std::string& letters);
    // The letters of the list's items in order.
    std::string order() const;

    TempDir dir;
    AnsweringList list;
};

}  // namespace pages_test
