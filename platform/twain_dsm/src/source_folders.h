// Where the manager looks for sources and which files there are sources.
#ifndef QARN_TWAIN_DSM_SOURCE_FOLDERS_H
#define QARN_TWAIN_DSM_SOURCE_FOLDERS_H

#include <string>
#include <vector>

namespace qarn::twain {

// The sources folders in search order: $QARN_TWAIN_DS_PATH (":"-separated), else the registry
// setting [TWAIN] SourceFolders, else /usr/local/lib/twain and the "twain" folder beside the
// manager library. Empty pieces are dropped.
std::vector<std::string> source_folders();

// Splits a ":"-separated folder list, dropping empty pieces.
std::vector<std::string> split_folder_list(const std::string& list);

// Every regular file whose name contains ".ds" under the folders, searched recursively; symbolic
// links (to files or folders) are skipped, so a source is installed by copying it. Each folder's
// files come in name order, folders in the given order; a file reached twice is listed once.
std::vector<std::string> find_source_files(const std::vector<std::string>& folders);

}  // namespace qarn::twain

#endif
