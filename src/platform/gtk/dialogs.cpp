/*
 * Answers the page's open, save and message requests with native GTK dialogs. Each entry point
 * reads its options from the JSON arguments, shows a dialog and returns at once; the responder
 * travels with the dialog's signal handler, which settles it later. Open and save share
 * show_chooser, which hands a heap-allocated PendingChooser to on_chooser_response; that collects
 * the paths, widens the file-access scope and only then resolves. In test builds a scripted answer
 * takes the dialog's place, and for open and save widens the scope in the same way.
 */
#include "platform/gtk/dialogs.hpp"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace qj::gtk {

namespace {

// A missing key, a value of another type and arguments that are no object all read as the empty
// string, so callers test only for empty.
std::string text_option(nlohmann::json const& args, char const* key)
{
    auto found = args.find(key);
    return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flag_option(nlohmann::json const& args, char const* key)
{
    auto found = args.find(key);
    return found != args.end() && found->is_boolean() && found->get<bool>();
}

#ifdef QJ_TEST_HOOKS
// The next scripted answer, when a test scripts the dialogs.
std::optional<nlohmann::json> scripted_answer()
{
    char const* file = std::getenv("QJ_TEST_DIALOG_ANSWERS");
    if (!file || !*file)
        return std::nullopt;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, a missing or malformed file parses to a discarded value, which is no
    // array, so the real dialog shows.
    auto answers = nlohmann::json::parse(text.str(), nullptr, false);
    if (!answers.is_array() || answers.empty())
        return std::nullopt;
    // Copied out before the erase. With ["/a", null] in the file, this call returns "/a" and
    // leaves [null]; the next returns null, which still counts as an answer and stands for a
    // cancelled dialog.
    auto answer = answers.front();
    answers.erase(answers.begin());
    std::ofstream(file, std::ios::trunc) << answers.dump();
    return answer;
}
#endif

// What the user picked becomes usable by the windows and the commands.
void widen_scope(FileAccessScope& scope, nlohmann::json const& answer, bool folders)
{
    // A cancelled dialog's null is neither an array nor a string, so it allows nothing.
    auto allow = [&](nlohmann::json const& path) {
        if (!path.is_string())
            return;
        if (folders)
            scope.allow_directory(path.get<std::string>());
        else
            scope.allow_file(path.get<std::string>());
    };
    if (answer.is_array())
        for (auto const& path : answer)
            allow(path);
    else
        allow(answer);
}

// Malformed entries are skipped one by one, so a bad filter costs only itself.
void add_filters(GtkFileChooser* chooser, nlohmann::json const& args)
{
    auto filters = args.find("filters");
    if (filters == args.end() || !filters->is_array())
        return;
    for (auto const& entry : *filters) {
        if (!entry.is_object())
            continue;
        auto extensions = entry.find("extensions");
        if (extensions == entry.end() || !extensions->is_array())
            continue;
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, text_option(entry, "name").c_str());
        for (auto const& extension : *extensions)
            if (extension.is_string())
                gtk_file_filter_add_pattern(filter, extension_pattern(extension.get<std::string>()).c_str());
        gtk_file_chooser_add_filter(chooser, filter);   // takes the floating reference
    }
}

// What the response handler needs once show_chooser has returned. It carries the responder and the
// one reference to the dialog; the framework is only borrowed and must outlive the dialog.
struct PendingChooser {
    GtkFramework* framework;
    GtkFileChooserNative* dialog;
    std::unique_ptr<Responder> responder;
    bool multiple;
    bool folders;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data)
{
    std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
    nlohmann::json answer = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        auto* chooser = GTK_FILE_CHOOSER(dialog);
        GSList* files = gtk_file_chooser_get_filenames(chooser);
        nlohmann::json paths = nlohmann::json::array();
        for (GSList* item = files; item; item = item->next) {
            paths.push_back(static_cast<char*>(item->data));
            g_free(item->data);
        }
        g_slist_free(files);
        // A cancelled multiple choice stays null rather than becoming an empty list.
        if (pending->multiple)
            answer = paths;
        else if (!paths.empty())
            answer = paths.front();
    }
    // Scope first, answer second: the page may ask for the file as soon as its promise resolves.
    widen_scope(pending->framework->asset_scope(), answer, pending->folders);
    pending->responder->resolve(answer);
    g_object_unref(pending->dialog);
}

void show_chooser(GtkFramework& framework, NativeWindow& window, GtkFileChooserAction action,
                  nlohmann::json const& args, std::unique_ptr<Responder> responder, bool multiple, bool folders)
{
    auto title = text_option(args, "title");
    bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title.empty() ? (saving ? "Save" : folders ? "Choose a Folder" : "Open") : title.c_str(),
        GTK_WINDOW(window.window), action, saving ? "_Save" : "_Open", "_Cancel");
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (saving)
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, args);

    auto default_path = text_option(args, "defaultPath");
    if (!default_path.empty()) {
        std::error_code ignored;
        std::filesystem::path path(default_path);
        // An existing folder is opened as it is. When saving, "/home/me/a.csv" opens /home/me if
        // that exists and proposes the name a.csv; when opening, the same path only sets the
        // folder. The error_code overloads report a path that cannot be examined as no directory
        // instead of throwing.
        if (std::filesystem::is_directory(path, ignored)) {
            gtk_file_chooser_set_current_folder(chooser, path.c_str());
        } else if (saving) {
            if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), ignored))
                gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
            gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
        } else if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), ignored)) {
            gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
        }
    }

    // Ownership passes to the signal handler here; the response frees the struct and drops the
    // dialog's reference.
    auto* pending = new PendingChooser {&framework, dialog, std::move(responder), multiple, folders};
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), pending);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}

std::string extension_pattern(std::string const& extension)
{
    // Without this case the star would be bracketed below as "*.[*]", which matches only names
    // ending in a dot and a literal star.
    if (extension == "*")
        return "*";
    std::string pattern = "*.";
    // Unsigned, because isalpha and tolower are undefined for the negative values that bytes above
    // 127 have where char is signed.
    for (unsigned char c : extension) {
        if (std::isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(c));
            pattern += static_cast<char>(std::toupper(c));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
            // Brackets make a glob character stand for itself. Digits need none: "mp3" gives
            // "*.[mM][pP]3".
            pattern += '[';
            pattern += static_cast<char>(c);
            pattern += ']';
        } else {
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

void open_dialog(GtkFramework& framework, NativeWindow& window, nlohmann::json const& args,
                 std::unique_ptr<Responder> responder)
{
    bool multiple = flag_option(args, "multiple");
    bool folders = flag_option(args, "directory");
#ifdef QJ_TEST_HOOKS
    if (auto answer = scripted_answer()) {
        // A single choice takes the first of a scripted list: ["/a", "/b"] becomes "/a", and []
        // becomes null, as if cancelled. The conditional yields a copy, so the element outlives
        // the array it replaces.
        if (!multiple && answer->is_array())
            *answer = answer->empty() ? nlohmann::json(nullptr) : answer->front();
        widen_scope(framework.asset_scope(), *answer, folders);
        return responder->resolve(*answer);
    }
#endif
    show_chooser(framework, window, folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
                 args, std::move(responder), multiple, folders);
}

void save_dialog(GtkFramework& framework, NativeWindow& window, nlohmann::json const& args,
                 std::unique_ptr<Responder> responder)
{
#ifdef QJ_TEST_HOOKS
    if (auto answer = scripted_answer()) {
        if (answer->is_array())
            *answer = answer->empty() ? nlohmann::json(nullptr) : answer->front();
        widen_scope(framework.asset_scope(), *answer, false);
        return responder->resolve(*answer);
    }
#endif
    show_chooser(framework, window, GTK_FILE_CHOOSER_ACTION_SAVE, args, std::move(responder), false, false);
}

void message_dialog(GtkFramework&, NativeWindow& window, nlohmann::json const& args,
                    std::unique_ptr<Responder> responder)
{
#ifdef QJ_TEST_HOOKS
    // The element is used up, but its value does not matter, as a message has no result.
    if (scripted_answer())
        return responder->resolve(nullptr);
#endif
    auto kind = text_option(args, "kind");
    GtkMessageType type = kind == "warning" ? GTK_MESSAGE_WARNING
                          : kind == "error" ? GTK_MESSAGE_ERROR
                                            : GTK_MESSAGE_INFO;
    auto title = text_option(args, "title");
    auto message = text_option(args, "message");
    // The text goes in as text, never as markup.
    auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
    // The "%s" keeps a percent sign in the message from being read as a format directive.
    GtkWidget* dialog =
        gtk_message_dialog_new(GTK_WINDOW(window.window), flags, type, GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? "Quorva Jyx" : title.c_str());
    // The responder lives as long as the handler: a dialog destroyed with its
    // window, never answered, still settles the page's promise.
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint, gpointer data) {
            // Any response counts, closing the dialog included. Destroying it then drops the
            // handler, whose closure notify deletes the responder.
            static_cast<Responder*>(data)->resolve(nullptr);
            gtk_widget_destroy(GTK_WIDGET(dialog));
        }),
        responder.release(), [](gpointer data, GClosure*) { delete static_cast<Responder*>(data); },
        static_cast<GConnectFlags>(0));
    gtk_widget_show(dialog);
}

}
