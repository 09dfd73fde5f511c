/*
 * Prints a window's page with the paper and margins that its own @page rules ask for.
 * print_window_page starts a script in the page and returns; on_page_rule continues when the
 * result arrives, turns the JSON into a PageRule, builds a GTK page setup from it and opens the
 * print dialog. Because the window can go away in between, only the view is held across the wait
 * and the window is looked up again. A page without a readable rule prints with the default setup.
 */
#include "platform/gtk/print.hpp"

#include "platform/gtk/page_rule.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace qj::gtk {

namespace {

// Answers the cascaded @page size and margins as the CSSOM gives them, as
// JSON text {"size": text, "margins": [top, right, bottom, left]}, or null for
// a page without a rule. Sheets that cannot be read are passed over.
constexpr char const* page_rule_script = R"js((function () {
  var found = { size: "", margins: ["", "", "", ""] };
  var sides = ["top", "right", "bottom", "left"];
  var any = false;
  function walk(rules) {
    for (var i = 0; i < rules.length; i++) {
      var rule = rules[i];
      if (rule instanceof CSSPageRule) {
        any = true;
        var size = rule.style.getPropertyValue("size").trim();
        if (size) found.size = size;
        for (var s = 0; s < 4; s++) {
          var margin = rule.style.getPropertyValue("margin-" + sides[s]).trim();
          if (margin) found.margins[s] = margin;
        }
      } else if (rule.cssRules && (!rule.media || !rule.media.mediaText || /\b(print|all)\b/.test(rule.media.mediaText))) {
        // Grouping rules, and media rules that hold for print.
        walk(rule.cssRules);
      }
    }
  }
  for (var n = 0; n < document.styleSheets.length; n++) {
    try { walk(document.styleSheets[n].cssRules); } catch (ignored) {}
  }
  return JSON.stringify(any ? found : null);
})())js";

std::optional<PageRule> page_rule_from(std::string const& text)
{
    // Parsing with exceptions turned off yields a discarded value for broken text. That value and
    // the script's "null" for a page without a rule both fail the object test and mean no rule.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    auto text_at = [](nlohmann::json const& value) { return value.is_string() ? value.get<std::string>() : std::string(); };
    std::array<std::string, 4> margins;
    auto sides = json.value("margins", nlohmann::json::array());
    // Takes at most four sides and stops early for a shorter list. Sides that are missing or not
    // text stay empty, which read_page_rule treats as unset.
    for (size_t side = 0; side < 4 && sides.is_array() && side < sides.size(); ++side)
        margins[side] = text_at(sides[side]);
    return read_page_rule(text_at(json.value("size", nlohmann::json())), margins);
}

// The named paper a size is, so printers get their own paper, else a custom one.
GtkPaperSize* paper_for(double narrow, double tall)
{
    struct Named {
        char const* name;
        double width;
        double height;
    };
    static constexpr Named named[] = {
        {GTK_PAPER_NAME_LETTER, 612, 792},
        {GTK_PAPER_NAME_LEGAL, 612, 1008},
        {GTK_PAPER_NAME_A4, 595.2756, 841.8898},
    };
    for (auto const& paper : named)
        if (std::abs(paper.width - narrow) < 1 && std::abs(paper.height - tall) < 1)
            return gtk_paper_size_new(paper.name);
    return gtk_paper_size_new_custom("custom-page-rule", "Page size of the document", narrow, tall,
                                     GTK_UNIT_POINTS);
}

// The default page setup with what the rule says laid over it.
GtkPageSetup* page_setup_for(PageRule const& rule)
{
    GtkPageSetup* setup = gtk_page_setup_new();
    if (rule.width && rule.height) {
        // GTK describes paper upright and turns it by orientation, so the sides are sorted before
        // the lookup. A rule of 792 by 612 becomes letter paper in landscape, where an unsorted
        // lookup would miss the named paper. A square page counts as portrait.
        bool landscape = *rule.width > *rule.height;
        GtkPaperSize* paper = paper_for(std::min(*rule.width, *rule.height), std::max(*rule.width, *rule.height));
        gtk_page_setup_set_paper_size(setup, paper);
        // The setup keeps its own copy of the paper size, so this one can be freed at once.
        gtk_paper_size_free(paper);
        gtk_page_setup_set_orientation(setup, landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                        : GTK_PAGE_ORIENTATION_PORTRAIT);
    } else if (rule.landscape) {
        gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_LANDSCAPE);
    }
    // Margins are of the page as it lies, as the page's own rule gives them.
    if (rule.margins[0])
        gtk_page_setup_set_top_margin(setup, *rule.margins[0], GTK_UNIT_POINTS);
    if (rule.margins[1])
        gtk_page_setup_set_right_margin(setup, *rule.margins[1], GTK_UNIT_POINTS);
    if (rule.margins[2])
        gtk_page_setup_set_bottom_margin(setup, *rule.margins[2], GTK_UNIT_POINTS);
    if (rule.margins[3])
        gtk_page_setup_set_left_margin(setup, *rule.margins[3], GTK_UNIT_POINTS);
    return setup;
}

// What the asynchronous script call carries to on_page_rule, which deletes it. The windows object
// is not owned and must outlive the call.
struct PendingPrint {
    GtkWindows* windows;
    WebKitWebView* view;   // held until the rule is read
};

#ifdef QJ_TEST_HOOKS
// Prints without a dialog into the file a test names, written beside it first
// and moved into place when the job has finished, so a test can wait for it.
bool print_to_test_file(WebKitPrintOperation* operation)
{
    char const* target = std::getenv("QJ_TEST_PRINT_TO_PDF");
    if (!target || !*target)
        return false;
    std::string partial = std::string(target) + ".part";
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gchar* uri = g_filename_to_uri(partial.c_str(), nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);

    struct Files {
        std::string partial;
        std::string target;
    };
    // The names must outlive this function because the job finishes later. The destroy callback
    // given to the connection deletes them together with the closure.
    auto* files = new Files {partial, target};
    g_signal_connect_data(
        operation, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) {
            auto* files = static_cast<Files*>(data);
            if (std::rename(files->partial.c_str(), files->target.c_str()) != 0)
                std::fprintf(stderr, "print: could not move %s into place\n", files->partial.c_str());
        }),
        files, [](gpointer data, GClosure*) { delete static_cast<Files*>(data); }, static_cast<GConnectFlags>(0));
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer) {
                         std::fprintf(stderr, "print failed: %s\n", error ? error->message : "unknown");
                     }),
                     nullptr);
    // The operation lives until its job is done.
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* operation, gpointer) {
                         g_object_unref(operation);
                     }),
                     nullptr);
    webkit_print_operation_print(operation);
    return true;
}
#endif

void on_page_rule(GObject* source, GAsyncResult* result, gpointer data)
{
    // Takes ownership right away, so the record is freed on each way out of this function.
    std::unique_ptr<PendingPrint> pending(static_cast<PendingPrint*>(data));
    std::optional<PageRule> rule;
    // A failed script gives null and its error is not asked for. The rule then stays empty and
    // printing goes on with the default setup.
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
        if (jsc_value_is_string(value)) {
            // The text is a new allocation that belongs to this function, and page_rule_from is
            // done with it before it is freed.
            char* text = jsc_value_to_string(value);
            rule = page_rule_from(text);
            g_free(text);
        }
        g_object_unref(value);
    }
    // The window may have closed while the page answered.
    NativeWindow* window = pending->windows->find_by_view(pending->view);
    // Released only after the lookup. While the reference is held, the view's address cannot be
    // reused by another view, so find_by_view cannot match the wrong window.
    g_object_unref(pending->view);
    if (!window || window->closing)
        return;

    auto* operation = webkit_print_operation_new(window->view);
    if (rule) {
        GtkPageSetup* setup = page_setup_for(*rule);
        webkit_print_operation_set_page_setup(operation, setup);
        // The operation holds its own reference to the setup, so the one from page_setup_for is
        // given up here.
        g_object_unref(setup);
    }
#ifdef QJ_TEST_HOOKS
    // Must return without the unref below, because the test path keeps the operation until its job
    // has finished.
    if (print_to_test_file(operation))
        return;
#endif
    webkit_print_operation_run_dialog(operation, GTK_WINDOW(window->window));
    g_object_unref(operation);
}

}

void print_window_page(GtkWindows& windows, NativeWindow& window)
{
    // The extra reference keeps the view alive until on_page_rule gives it up. The window itself
    // is not stored, since its record may be gone by the time the script answers.
    auto* pending = new PendingPrint {&windows, WEBKIT_WEB_VIEW(g_object_ref(window.view))};
    // The length of -1 tells WebKit that the script ends at its null character. The call returns
    // before the script has run, so no dialog is open yet when this function ends.
    webkit_web_view_evaluate_javascript(window.view, page_rule_script, -1, nullptr, nullptr, nullptr, on_page_rule,
                                        pending);
}

}
