/*
 * Normalizes a path that arrives in pieces without holding the raw text. append() keeps back up to
 * three bytes until decide() can tell which separators apply, then passes them and the rest
 * through put(), which joins the segments. finish() must follow the last piece, or a short text
 * such as "a" stays in start_ and is missing from the result.
 */
#include "app/package_import/package_path_text.hpp"

namespace quillory::app {

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

void PackagePathText::clear() {
    form_ = Form::Undecided;
    start_.clear();
    joined_.clear();
    given_ = separator_due_ = too_long_ = false;
}

void PackagePathText::append(std::string_view text) {
    if (text.empty()) return;
    given_ = true;
    if (too_long_) return;
    if (form_ == Form::Undecided) {
        // At most three bytes tell the form.
        const std::size_t taken = std::min(text.size(), 3 - start_.size());
        start_.append(text.substr(0, taken));
        text.remove_prefix(taken);
        decide(false);
        if (form_ == Form::Undecided) return;
    }
    put(text);
}

void PackagePathText::finish() {
    if (form_ == Form::Undecided) decide(true);
}

// Decides as early as the bytes allow: "ab" is Posix at once, while "C:" or a single "\" must wait
// for more. With `whole` set, what is still open becomes Posix.
void PackagePathText::decide(bool whole) {
    const bool drive = start_.size() >= 3 && is_letter(start_[0]) && start_[1] == ':' && start_[2] == '\\';
    const bool share = start_.starts_with("\\\\");
    if (drive || share) {
        form_ = Form::Windows;
    } else if (whole || start_.size() >= 3 || (!start_.empty() && !is_letter(start_[0]) && start_[0] != '\\') ||
               (start_.size() >= 2 && start_[0] != '\\' && start_[1] != ':')) {
        form_ = Form::Posix;
    } else {
        return;
    }
    const std::string start = std::move(start_);
    start_.clear();
    put(start);
}

void PackagePathText::put(std::string_view text) {
    const std::string_view separators = form_ == Form::Windows ? std::string_view("/\\") : std::string_view("/");
    while (!text.empty() && !too_long_) {
        const std::size_t end = std::min(text.find_first_of(separators), text.size());
        if (end > 0) {
            // The due "/" counts towards the limit: with a limit of 5, "ab/cd" fits exactly and
            // "ab/cde" is too long.
            const std::size_t grows = end + (separator_due_ ? 1 : 0);
            if (joined_.size() + grows > limit_) {
                too_long_ = true;
                joined_ = std::string();
                return;
            }
            if (separator_due_) joined_.push_back('/');
            separator_due_ = false;
            joined_.append(text.substr(0, end));
        }
        if (end == text.size()) return;
        // The "/" is written only when another segment follows, so "/a//b/" becomes "a/b", and a
        // segment split between two pieces is joined without one.
        if (!joined_.empty()) separator_due_ = true;
        text.remove_prefix(end + 1);
    }
}

}  // namespace quillory::app
