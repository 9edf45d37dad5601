// The host extensions the interface calls as "plugin:<id>|<command>". Argument shapes:
//
//   opener   open_path {path}, open_url {url}, reveal_item_in_dir {paths: [path]} or {path}
//   dialog   open {options: {title?, defaultPath?, directory?, multiple?, filters?: [{name, extensions}]}}
//              -> null | path | [path];  save {options: {title?, defaultPath?, filters?}} -> null | path;
//              a pick naming a path that is not valid UTF-8 is refused with a message and answers null
//            message {message, title?, kind?: "info"|"warning"|"error", okLabel?} -> null
//            ask {message, title?, kind?, yesLabel?, noLabel?} -> bool
//            confirm {message, title?, kind?, okLabel?, cancelLabel?} -> bool
//   fs       exists {path} -> bool; mkdir {path, options?: {recursive?, within?}}; read_dir {path} ->
//              [{name, isDirectory, isFile, isSymlink}]; read_file {path} -> [byte]; read_text_file
//              {path} -> text; read_text_file_lines {path} -> [line]; write_file {path, data: [byte] |
//              base64: text, options?: {append?, within?}}; write_text_file {path, contents, options?:
//              {append?}}. With within: folder, mkdir makes every missing folder down to path and
//              write_file writes into existing folders, both only below that folder and never
//              through a symbolic link there. Without it, the writes refuse a symbolic link at the
//              name written.
//   path     basename {path, ext?}, dirname {path}, extname {path}, is_absolute {path}, join {paths},
//            normalize {path}, resolve {paths}, resolve_directory {directory, path?} with directory one
//              of "home", "download", "document", "desktop", "picture", "video", "audio", "temp",
//              "appData" -> path or null when the system has no such folder
//   package  export {projectId, includeLabels, includeTags, includeNotes, path} -> null;
//            check {path} -> {rid, project, nodes, relationships, entryCount};
//            restore {rid, folder, folderName} -> {folder, restored: [[nodeId, path]]}, with progress
//              events "package://progress" {done, total}
//   export_file  open {} -> id; append {id, base64} -> size; append_file {id, from, encoding?: "base64"}
//              -> size (the bytes of export file `from`, or their Base64 text); save {id, path} -> null;
//              discard {id} -> null. An export file has no name until saved to a path picked in the save
//              dialog, where it appears only once whole; at most 16 are open at once, holding at most
//              some 4.25 GiB together, and a page loaded anew starts with none.
//   process  exit {code?}, restart {}
//   event    listen {event} -> id, unlisten {event, eventId}, emit {event, payload?},
//            emit_to {target, event, payload?}
//   app      name, version, identifier, bundle_type, host_version
//   updater  check -> null | {rid, available, version, currentVersion, date, body, rawJson};
//            download_and_install {rid} -> null, with progress events "updater://download/<rid>"
//
// The file-system commands reach only paths the user picked in this run's open and save dialogs and
// the inside of folders picked there; the opener opens files under the home folder and web, mail
// and telephone links.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace quillory::host {

std::unique_ptr<Extension> make_opener_extension();
std::unique_ptr<Extension> make_dialog_extension();
std::unique_ptr<Extension> make_fs_extension();
std::unique_ptr<Extension> make_process_extension();
std::unique_ptr<Extension> make_path_extension();
std::unique_ptr<Extension> make_event_extension();
std::unique_ptr<Extension> make_app_extension();
std::unique_ptr<Extension> make_package_extension();
std::unique_ptr<Extension> make_export_file_extension();

// Where the updater looks for releases and which key signs them.
struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string pubkey;   // Base64 of the signer's public-key file
    std::string ca_file;  // certificates trusted in place of the system's; empty: the system's
};
// The compiled-in feed and key.
UpdaterSettings default_updater_settings();
std::unique_ptr<Extension> make_updater_extension(UpdaterSettings settings);
// Finishes or undoes an update of the running program's install folder that was cut off in the middle
// of its moves; what cannot be is reported on the standard error stream. Runs before the window opens.
void finish_interrupted_updates();

}  // namespace quillory::host
