// Where a file or folder chooser opens. Without a folder to start in, GTK's chooser opens on its list
// of recent files, where a folder chooser cannot accept anything: it always gets a real folder.
#pragma once

#include <filesystem>
#include <string>

namespace quillory::app {

struct ChooserStart {
    std::filesystem::path folder;  // the folder shown first
    std::string file_name;         // the name a save dialog offers; empty for none
};

// `default_path` when it is a folder; else its parent folder when that is one, offering its last name
// to a save dialog; else `home`, still offering the name. An empty `default_path` gives `home`.
ChooserStart chooser_start(const std::filesystem::path& default_path, bool save, const std::filesystem::path& home);

}  // namespace quillory::app
