// The autoplay report as JSON and as one HTML page.

#include <sstream>

#include "apps/stories/autoplay/Autoplay.h"
#include "platform/core/JsonWriter.h"

namespace StoriesTool::Autoplay {

namespace {

// Walks the text once and writes entities in place of the five characters that HTML reads as
// markup, so the ampersands it adds are not replaced again: "R&D" becomes "R&amp;D". Running its
// own output through it would give "R&amp;amp;D", so escape a value once, at the point where it is
// written into the page.
std::string Escape(std::string_view text) {
    std::string out;
    // This is only a starting size: each replaced character makes the result longer than the
    // input.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Graphviz's SVG begins with an XML declaration and a doctype, which have no
// place inside an HTML page: the picture starts at its <svg> element.
std::string InlineSvg(const std::string& svg) {
    // An empty result stands for "no picture", both for an empty input and for text without the
    // element. ReportHtml tests for it to choose the dot text instead.
    const auto at = svg.find("<svg");
    return at == std::string::npos ? std::string() : svg.substr(at);
}

}  // namespace

// Call this after the runs are done, since it only reads the coverage gathered so far. The keys
// appear in the order of the calls below.
std::string ReportJson(const Autoplay& autoplay, const std::vector<Lint::Finding>& findings) {
    const auto& c = autoplay.Result();
    const auto& map = autoplay.Map();
    Engine::JsonWriter w;
    w.BeginObject();
    w.Key("story").String(autoplay.Options().story);
    w.Key("runs").Int(static_cast<std::int64_t>(c.Runs().size()));
    w.Key("nodes").BeginObject();
    w.Key("entered").Int(static_cast<std::int64_t>(c.EnteredCount()));
    w.Key("total").Int(static_cast<std::int64_t>(map.NodeCount()));
    w.EndObject();
    w.Key("links").BeginObject();
    w.Key("taken").Int(static_cast<std::int64_t>(c.TakenCount()));
    w.Key("total").Int(static_cast<std::int64_t>(map.Links().size()));
    w.EndObject();
    // The top object is open here and no key is pending, so the function has to write its own key
    // before its value.
    Lint::WriteFindingsJson(w, findings);
    w.Key("run_list").BeginArray();
    for (const auto& run : c.Runs()) {
        w.BeginObject();
        w.Key("run").Int(static_cast<std::int64_t>(run.number));
        w.Key("seed").Int(static_cast<std::int64_t>(run.seed));
        w.Key("end").String(run.end);
        w.Key("last_node").String(run.lastNode);
        w.Key("nodes_entered").Int(static_cast<std::int64_t>(run.nodesEntered));
        w.Key("errors").Int(static_cast<std::int64_t>(run.errors));
        // The same command is shown in the last column of the HTML table, so both reports replay a
        // run alike.
        w.Key("replay").String(ReplayCommand(autoplay.Options(), run));
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // The text is taken only once every object and array begun above has been ended.
    return w.Take();
}

// Builds the whole page in memory, with the style and the picture inline, so that it needs no file
// beside it. The dot text is used only when svg holds no picture; a caller without one passes an
// empty string.
std::string ReportHtml(const Autoplay& autoplay, const std::vector<Lint::Finding>& findings,
                       const std::string& documentName, const std::string& svg,
                       const std::string& dot) {
    const auto& c = autoplay.Result();
    const std::string story = autoplay.Options().story;
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<title>autoplay of " << Escape(story) << "</title>\n"
        << "<style>\n"
        << "body{font-family:Helvetica,Arial,sans-serif;margin:1.5em;color:#222}\n"
        << "table{border-collapse:collapse;margin:.5em 0 1.5em}\n"
        << "td,th{border:1px solid #ccc;padding:.25em .5em;text-align:left;vertical-align:top}\n"
        << ".error{color:#b71c1c}.warning{color:#e65100}.note{color:#455a64}\n"
        << ".graph{overflow:auto;border:1px solid #ccc;padding:.5em}\n"
        << "pre{white-space:pre-wrap}\n"
        << "</style>\n</head>\n<body>\n";
    out << "<h1>autoplay of story &quot;" << Escape(story) << "&quot;</h1>\n";
    out << "<p>" << Escape(documentName) << ": " << Escape(CoverageLine(autoplay)) << "</p>\n";
    out << "<p>Green nodes were entered and green links taken by some run; red ones by none; "
           "grey nodes no path from the entry reaches.</p>\n";
    out << "<div class=\"graph\">\n";
    // The picture goes in as markup, while the dot text in the other branch is escaped because it
    // is shown as plain text.
    const std::string picture = InlineSvg(svg);
    if (!picture.empty()) {
        out << picture << "\n";
    } else {
        out << "<p>Graphviz's dot is not installed: the graph as dot text (draw it with "
               "<code>dot -Tsvg</code>).</p>\n<pre>"
            << Escape(dot) << "</pre>\n";
    }
    out << "</div>\n";
    out << "<h2>Findings</h2>\n";
    if (findings.empty()) {
        out << "<p>None.</p>\n";
    } else {
        out << "<table>\n<tr><th>severity</th><th>check</th><th>place</th><th>what</th></tr>\n";
        for (const auto& f : findings) {
            std::string place = f.file;
            if (f.line > 0) {
                place += ":" + std::to_string(f.line) + ":" + std::to_string(f.column);
            }
            // The name is both the cell's text and the row's CSS class. A row is coloured only
            // while the name matches one of the style block's classes: error, warning or note.
            const std::string severity(Lint::SeverityName(f.severity));
            out << "<tr class=\"" << severity << "\"><td>" << severity << "</td><td>"
                << Escape(f.check) << "</td><td>" << Escape(place) << "</td><td>"
                << Escape(f.message) << "</td></tr>\n";
        }
        out << "</table>\n";
    }
    out << "<h2>Runs</h2>\n<table>\n<tr><th>run</th><th>end</th><th>last node</th>"
           "<th>nodes entered</th><th>errors</th><th>to play it again</th></tr>\n";
    // The cells must keep the order of the six headings above. The numbers are written without
    // Escape, as digits hold nothing to replace.
    for (const auto& run : c.Runs()) {
        out << "<tr><td>" << run.number << "</td><td>" << Escape(run.end) << "</td><td>"
            << Escape(run.lastNode) << "</td><td>" << run.nodesEntered << "</td><td>" << run.errors
            << "</td><td><code>" << Escape(ReplayCommand(autoplay.Options(), run))
            << "</code></td></tr>\n";
    }
    out << "</table>\n</body>\n</html>\n";
    return out.str();
}

}  // namespace StoriesTool::Autoplay
