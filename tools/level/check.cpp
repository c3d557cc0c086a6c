// quorlin-level check (see check.h): reading with the reader's hooks, the
// build, and the report.
#include "tools/level/check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>

#include "tools/level/findings.h"
#include "tools/level/output.h"
#include "tools/level/printable.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/portal.h"

namespace
{
    // More findings of one kind in one cell than this are summed up in one
    // line: a level exported the wrong way round would otherwise fill pages.
    const int kMaxSameKind = 10;
    // After this many lines of findings (or JSON entries) the rest is only
    // counted: a level of broken records would otherwise give millions.
    const size_t kMaxListed = 1000;
    // Words of skipped text quoted in its finding.
    const size_t kQuotedWords = 8;

    struct SkippedText
    {
        // -1 when the text comes before the first record tag.
        long m_nRecord = -1; // the record it follows
        long m_nLine = 0;
        size_t m_nWords = 0;
        std::string m_Quote;
        // Either case of M counts as tag-like.
        bool m_bTagLike = false; // the first word starts with M: a misspelt record tag?
    };

    // Collects what the reader tells: where records start, skipped text
    // (comment lines, which start with '#', aside), and the loader's faults.
    class Observer : public LevelReadObserver
    {
    public:
        Observer(const std::string& text, FindingList& findings) : m_Text(text), m_Findings(findings) {}

        // A record tag ends any run of skipped text, so the next skipped word starts a new entry.
        void RecordTag(std::streamoff end) override
        {
            m_RecordLines.push_back(LineAt(Start(end, 0)));
            m_bOpen = false;
        }

        // Consecutive skipped words, while m_bOpen holds, join one SkippedText. Only the first
        // eight words are quoted, each cut to 40 bytes, and " ..." marks the rest. For example,
        // twelve stray words give a quote of eight words, then " ...", and a count of 12.
        void SkippedToken(const std::string& token, std::streamoff end) override
        {
            const size_t start = Start(end, token.size());
            if (IsComment(start))
                return;
            if (!m_bOpen)
            {
                SkippedText skipped;
                skipped.m_nRecord = long(m_RecordLines.size()) - 1;
                skipped.m_nLine = LineAt(start);
                skipped.m_bTagLike = token[0] == 'M' || token[0] == 'm';
                m_Skipped.push_back(skipped);
                m_bOpen = true;
            }
            SkippedText& skipped = m_Skipped.back();
            if (++skipped.m_nWords <= kQuotedWords)
                skipped.m_Quote += (skipped.m_nWords > 1 ? " " : "") + PrintableText(token.substr(0, 40));
            else if (skipped.m_nWords == kQuotedWords + 1)
                skipped.m_Quote += " ...";
        }

        void Fault(const std::string& reason) override
        {
            // Each fault is filed under the record read last. It is -1 if no record tag has been
            // seen yet.
            m_Faults.push_back(std::make_pair(long(m_RecordLines.size()) - 1, reason));
        }

        // A fault of the visibility record belongs to the file as a whole:
        // its cells are all the records'.
        void VisibilityFault(const std::string& reason, std::streamoff end) override
        {
            Finding finding;
            finding.m_nLine = LineAt(Start(end, 0));
            finding.m_Kind = "visibility";
            finding.m_Text = std::string("the CLUSTERS record: ") + PrintableMessage(reason) +
                             " (the loader refuses the level)";
            m_Findings.Add(std::move(finding));
            // The visibility record also closes a run of skipped text, like a record tag does.
            m_bOpen = false;
        }

        // Told as it comes: a file of broken records can have one for every
        // face, and the list bounds what it keeps.
        void UnknownWord(const std::string& word, const char* heading, std::streamoff end) override
        {
            Finding finding;
            finding.m_nRecord = long(m_RecordLines.size()) - 1;
            finding.m_nLine = LineAt(Start(end, word.size()));
            finding.m_Kind = "unknown-word";
            finding.m_Text = "the word '" + PrintableText(word.substr(0, 40)) + (word.size() > 40 ? "..." : "") +
                             "' stands where the format has " + heading +
                             " (the loader reads over any word there: a misspelt heading?)";
            m_Findings.Add(std::move(finding));
        }

        std::vector<long> m_RecordLines;
        std::vector<SkippedText> m_Skipped;
        std::vector<std::pair<long, std::string>> m_Faults;

    private:
        const std::string& m_Text;
        FindingList& m_Findings;
        bool m_bOpen = false;
        // Lines are counted forwards from the last position asked for.
        size_t m_nCounted = 0;
        long m_nLine = 1;

        // end is the stream position after the token. A negative position is taken as the end of
        // the text. Subtracting the token's length gives its first byte, and this never goes below
        // 0.
        size_t Start(std::streamoff end, size_t length) const
        {
            const size_t after = end < 0 ? m_Text.size() : std::min(size_t(end), m_Text.size());
            return after >= length ? after - length : 0;
        }

        long LineAt(size_t offset)
        {
            if (offset < m_nCounted)
            {
                m_nCounted = 0;
                m_nLine = 1;
            }
            m_nLine += long(std::count(m_Text.begin() + long(m_nCounted), m_Text.begin() + long(offset), '\n'));
            m_nCounted = offset;
            return m_nLine;
        }

        bool IsComment(size_t offset) const
        {
            // When no '\n' comes before offset, rfind gives npos, and npos + 1 wraps to 0, which
            // is the text's start. A line counts as a comment when its first character other than
            // a space, tab or CR is '#'.
            const size_t lineStart = offset == 0 ? 0 : m_Text.rfind('\n', offset - 1) + 1;
            const size_t first = m_Text.find_first_not_of(" \t\r", lineStart);
            return first != std::string::npos && m_Text[first] == '#';
        }
    };

    // A JSON string, valid UTF-8 whatever the bytes: a byte that starts no
    // UTF-8 character is written as the four characters \xHH.
    std::string Json(const std::string& text)
    {
        std::string out = "\"";
        for (size_t at = 0; at < text.size();)
        {
            // Utf8Length gives 0 for a byte that starts no valid character. That byte is then
            // escaped alone, and the loop moves on by one byte. Otherwise the whole character is
            // copied at once.
            const size_t length = Utf8Length(text, at);
            const unsigned char c = static_cast<unsigned char>(text[at]);
            char escaped[8];
            if (length == 0)
            {
                // The format writes two backslashes. In the JSON they decode to one backslash
                // followed by xHH.
                std::snprintf(escaped, sizeof escaped, "\\\\x%02X", c);
                out += escaped;
            }
            else if (c == '"' || c == '\\')
                out += std::string("\\") + char(c);
            else if (c < 0x20)
            {
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            }
            else
                out.append(text, at, length);
            at += length > 0 ? length : 1;
        }
        return out + "\"";
    }

    // Writes the findings and the summary, and answers the status.
    int Report(const std::string& name, const LevelModel& model, const std::vector<long>& recordLines,
               const FindingList& list, size_t linkedPairs, bool unreadable, std::ostream& out, bool json)
    {
        const std::vector<Finding>& findings = list.m_Kept;
        const size_t faultyCells = list.CellsAtFault();
        const size_t count = list.m_nCount;
        // Unreadable wins over everything else. Otherwise zero counted findings means sound. count
        // is the list's whole count, which can exceed the findings kept.
        const int status = unreadable ? CHECK_UNREADABLE : count == 0 ? CHECK_SOUND : CHECK_FAULTS;
        std::string summary;
        if (status == CHECK_UNREADABLE)
            summary = "unreadable";
        else if (status == CHECK_SOUND)
            summary = "sound (" + std::to_string(model.size()) + " cells, " + std::to_string(linkedPairs) +
                      (linkedPairs == 1 ? " linked pair" : " linked pairs") + " of openings)";
        else
            summary = std::to_string(count) + (count == 1 ? " finding" : " findings") + " in " +
                      std::to_string(faultyCells) + " of " + std::to_string(model.size()) + " cells";

        // A finding's own line number comes first. Failing that, it takes the line of its record's
        // tag, and failing both, 0.
        auto lineOf = [&](const Finding& finding) -> long {
            if (finding.m_nLine > 0)
                return finding.m_nLine;
            return finding.m_nRecord >= 0 && size_t(finding.m_nRecord) < recordLines.size()
                       ? recordLines[size_t(finding.m_nRecord)]
                       : 0;
        };

        if (json)
        {
            // The array is indexed by status in the order sound, faults, unreadable.
            static const char* const kStatus[] = {"sound", "faults", "unreadable"};
            out << "{\"file\": " << Json(name) << ", \"status\": \"" << kStatus[status]
                << "\", \"cells\": " << model.size() << ", \"findings\": [";
            // JSON lists at most kMaxListed findings. It has no per-cell cap. Any overflow is
            // given as one "more_findings" number.
            const size_t listed = std::min(findings.size(), kMaxListed);
            for (size_t i = 0; i < listed; ++i)
            {
                const Finding& finding = findings[i];
                out << (i == 0 ? "\n  " : ",\n  ") << "{\"cell\": ";
                if (finding.m_nRecord >= 0)
                    out << finding.m_nRecord + 1 << ", \"name\": " << Json(PrintableText(model[size_t(finding.m_nRecord)]->m_Name));
                else
                    out << "null, \"name\": null";
                out << ", \"line\": " << lineOf(finding) << ", \"kind\": " << Json(finding.m_Kind)
                    << ", \"text\": " << Json(finding.m_Text) << "}";
            }
            out << (findings.empty() ? "" : "\n") << "], ";
            if (count > listed)
                out << "\"more_findings\": " << count - listed << ", ";
            out << "\"summary\": " << Json(name + ": " + summary) << "}\n";
            return status;
        }

        const std::string file = PrintableMessage(name);
        // Counts findings per (record, kind). Because the map is ordered, the summing lines below
        // come out in record order, then kind order.
        std::map<std::pair<long, std::string>, int> seen;
        size_t lines = 0, told = 0; // lines written, findings they tell of
        for (const Finding& finding : findings)
        {
            if (lines == kMaxListed)
                break;
            const int same = ++seen[std::make_pair(finding.m_nRecord, finding.m_Kind)];
            // A kind past ten in one cell is still counted in seen, but not printed. For example,
            // 25 findings of one kind in cell 3 print 10 lines here and one line "and 15 more ..."
            // in the loop below.
            if (same > kMaxSameKind)
                continue;
            ++lines;
            ++told;
            const long line = lineOf(finding);
            out << file;
            if (line > 0)
                out << ":" << line;
            out << ": ";
            if (finding.m_nRecord >= 0)
                out << CellName(model, size_t(finding.m_nRecord)) << ": ";
            out << finding.m_Text << "\n";
        }
        for (const auto& entry : seen)
        {
            // These summing lines share the kMaxListed limit with the lines above. told gains only
            // the findings that a written line covers.
            if (entry.second <= kMaxSameKind || lines == kMaxListed)
                continue;
            ++lines;
            told += size_t(entry.second - kMaxSameKind);
            out << file << ": ";
            if (entry.first.first >= 0)
                out << CellName(model, size_t(entry.first.first)) << ": ";
            out << "and " << (entry.second - kMaxSameKind) << " more " << entry.first.second << " findings\n";
        }
        // Whatever no written line covers ends up here. That includes findings the list counted
        // but did not keep, and findings stopped by the line limit.
        if (count > told)
            out << file << ": and " << count - told << " more findings, not listed\n";
        out << file << ": " << summary << "\n";
        return status;
    }

    int ReportUnreadable(const std::string& name, const std::string& reason, std::ostream& out, bool json)
    {
        Finding finding;
        finding.m_Kind = "unreadable";
        finding.m_Text = PrintableMessage(reason);
        FindingList list;
        list.Add(finding);
        // An empty model and an empty line list make the report name no cell and no line number.
        // Its status is unreadable.
        return Report(name, LevelModel(), std::vector<long>(), list, 0, true, out, json);
    }

    void PrintUsage(std::ostream& out)
    {
        out << "usage: quorlin-level check FILE [--json]\n"
               "  One line per finding (FILE:LINE: cell N 'name': what is wrong), then a summary line.\n"
               "  --json   the same as one JSON document\n"
               "  Exit status: 0 sound, 1 faults, 2 unreadable (or a usage error, or the report cannot be written).\n";
    }
}

int CheckLevelText(const std::string& text, const std::string& name, std::ostream& out, bool json)
{
    std::istringstream in(text);
    FindingList findings;
    Observer observer(text, findings);
    LevelModel model;
    std::string error;
    ReadLevelModel(in, name, model, error, &observer);
    // A model with no cells is reported as unreadable, with the loader's error as the reason.
    if (model.empty())
        return ReportUnreadable(name, error, out, json);

    CheckedLevel level;
    std::vector<Cell> cells(model.size());
    std::vector<CellEdges> edges(model.size());
    std::vector<std::vector<Portal*>> built(model.size());
    for (size_t i = 0; i < model.size(); ++i)
    {
        BuildCell(*model[i], cells[i], nullptr, &edges[i]);
        // A copy of each cell's openings is kept before LinkPortals. That lets the loop below tell
        // which cells the linking changed.
        built[i] = cells[i].m_Portals;
    }
    LinkPortals(cells);
    // Openings cut where they overlap a neighbour's are no rim loops any
    // more (and the loops they came from closed): the rims say no more.
    for (size_t i = 0; i < model.size(); ++i)
    {
        if (cells[i].m_Portals != built[i])
            edges[i].m_Rims.clear();
    }
    level.m_pModel = &model;
    level.m_pCells = &cells;
    level.m_pEdges = &edges;
    level.m_Incomplete.assign(model.size(), false);

    for (const auto& fault : observer.m_Faults)
    {
        Finding finding;
        finding.m_nRecord = fault.first;
        finding.m_Kind = "loader";
        finding.m_Text = PrintableMessage(fault.second);
        findings.Add(finding);
        // Cells the loader faulted on are marked incomplete before FindFaults runs, so that it can
        // see them.
        level.m_Incomplete[size_t(fault.first)] = true;
    }
    FindFaults(level, findings);
    for (const SkippedText& skipped : observer.m_Skipped)
    {
        Finding finding;
        finding.m_nRecord = skipped.m_nRecord;
        finding.m_nLine = skipped.m_nLine;
        finding.m_Kind = "skipped-text";
        finding.m_Text = std::to_string(skipped.m_nWords) + (skipped.m_nWords == 1 ? " word" : " words") +
                         (skipped.m_nRecord < 0 ? " before the first record" : " after the record") +
                         " are skipped: '" + skipped.m_Quote + "' (" +
                         (skipped.m_bTagLike ? "a misspelt record tag? A record starts with a word beginning \"ME\""
                                             : "more faces than the record's face count says?") +
                         ")";
        findings.Add(finding);
    }
    // The sort is stable, so within one record the order in which findings were added is kept:
    // loader faults, then FindFaults, then skipped text. Findings with record -1 come first.
    std::stable_sort(findings.m_Kept.begin(), findings.m_Kept.end(),
                     [](const Finding& a, const Finding& b) { return a.m_nRecord < b.m_nRecord; });

    size_t linkedPairs = 0;
    for (const Cell& cell : cells)
    {
        for (const Portal* portal : cell.m_Portals)
            linkedPairs += portal->m_pTwin && portal->m_pTwin->m_pTwin == portal ? 1 : 0;
    }
    return Report(name, model, observer.m_RecordLines, findings, linkedPairs / 2, false, out, json);
}

int CheckLevelFile(const std::string& path, std::ostream& out, bool json)
{
    std::string text;
    // errno is cleared first, so a value left over from earlier is not reported as the cause. When
    // neither call sets it, the reason has no system message.
    errno = 0;
    FILE* file = std::fopen(path.c_str(), "rb");
    bool failed = file == nullptr;
    if (file)
    {
        char buffer[65536];
        size_t got = 0;
        // The file is read in 64 KiB chunks until fread returns 0. ferror then tells a read error
        // apart from the end of the file.
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        failed = std::ferror(file) != 0;
        std::fclose(file);
    }
    if (failed)
    {
        const std::string reason = "Level file \"" + path + "\" cannot be " + (file ? "read" : "opened") +
                                   (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        return ReportUnreadable(path, reason, out, json);
    }
    return CheckLevelText(text, path, out, json);
}

int RunCheck(int argc, char** argv)
{
    std::string path;
    bool json = false;
    // --help answers at once, whatever else is given. Only the first argument that does not start
    // with '-' becomes the path. A second one, an empty argument, or an unknown flag is a usage
    // error with exit 2.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help")
        {
            PrintUsage(std::cout);
            return OutputWritten("quorlin-level check") ? 0 : 2;
        }
        if (arg == "--json")
            json = true;
        else if (path.empty() && !arg.empty() && arg[0] != '-')
            path = arg;
        else
        {
            std::cerr << "quorlin-level check: unexpected '" << arg << "'\n";
            PrintUsage(std::cerr);
            return 2;
        }
    }
    if (path.empty())
    {
        PrintUsage(std::cerr);
        return 2;
    }
    const int status = CheckLevelFile(path, std::cout, json);
    // When OutputWritten reports false, the exit status is 2, whatever the check found.
    return OutputWritten("quorlin-level check") ? status : 2;
}
