/*
 * Loads a sectioned translation file into one hash per language, and keeps a selected language
 * index and an active flag in a process-wide singleton. gridText maps each GridText to an
 * identifier and an English built-in from a fixed table, then asks the singleton. A translation is
 * used only while the localizer is active and a language is selected. Loading selects the first
 * section but leaves the active flag as it was.
 */
#include "platform/ui/grid_localizer.h"

#include <QFile>
#include <QStringDecoder>
#include <iterator>

namespace pcp::ui {

GridLocalizer& GridLocalizer::instance()
{
    static GridLocalizer localizer;
    return localizer;
}

bool GridLocalizer::loadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray raw = f.readAll();
    // The files are written by hand on all sorts of machines: UTF-8 when it decodes cleanly,
    // else the Western code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString content = utf8(raw);
    if (utf8.hasError()) content = QString::fromLatin1(raw);
    // The byte order mark is dropped so that a first line such as "[Language]" is still recognised
    // as a section.
    if (content.startsWith(QChar(0xFEFF))) content.remove(0, 1);

    QStringList languages;
    QList<QHash<QString, QString>> texts;
    // Each line is trimmed, which also drops a trailing carriage return. A key line before any
    // section is ignored, as is a line without '=' or one starting with it. The value keeps
    // everything after the first '='. A repeated key within a section keeps its last value.
    for (QString line : content.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            languages << line.mid(1, line.size() - 2).trimmed();
            texts.append(QHash<QString, QString>());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || texts.isEmpty()) continue;
        texts.last().insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    // State is replaced only after the whole file has been parsed, so a failed read leaves the
    // localizer untouched. A readable file without sections clears the languages and sets the
    // index to -1.
    languages_ = languages;
    texts_ = texts;
    current_ = languages_.isEmpty() ? -1 : 0;
    return true;
}

void GridLocalizer::selectLanguage(int index)
{
    if (languages_.isEmpty()) {
        current_ = -1;
        return;
    }
    // With three languages, index 5 selects 2 and index -1 selects 0.
    current_ = qBound(0, index, int(languages_.size()) - 1);
}

void GridLocalizer::clear()
{
    languages_.clear();
    texts_.clear();
    current_ = -1;
    // Clearing also deactivates, so lookups return the built-in texts until a new load and
    // setActive(true).
    active_ = false;
}

namespace {

struct BuiltIn {
    const char* id;
    const char* text;
};

const BuiltIn& builtIn(GridText t)
{
    static const BuiltIn texts[] = {
        {"scxGridGroupByBoxCaption", "Drag a column header here to group by that column"},
        {"scxGridNoDataInfoText", "<No data to display>"},
        {"cxSGridGroupByThisField", "Group By This Field"},
        {"cxSGridRemoveThisGroupItem", "Remove from grouping"},
        {"cxSGridGroupByBox", "Group By Box"},
        {"cxSGridShowFooter", "Footer"},
        {"cxSGridBestFit", "Best Fit"},
        {"cxSGridBestFitAllColumns", "Best Fit (all columns)"},
        {"cxSGridFullExpand", "Full Expand"},
        {"cxSGridFullCollapse", "Full Collapse"},
        {"cxSGridNone", "None"},
        {"cxSGridSumMenuItem", "Sum"},
        {"cxSGridMinMenuItem", "Min"},
        {"cxSGridMaxMenuItem", "Max"},
        {"cxSGridCountMenuItem", "Count"},
        {"cxSGridAvgMenuItem", "Average"},
    };
    // The table is indexed by the enum value, so its rows must follow the enum's order; this check
    // catches only a difference in count.
    static_assert(std::size(texts) == size_t(GridText::SummaryAverage) + 1);
    return texts[size_t(t)];
}

} // namespace

QString gridTextId(GridText text)
{
    return QString::fromLatin1(builtIn(text).id);
}

QString gridText(GridText text)
{
    return GridLocalizer::instance().text(gridTextId(text), QString::fromLatin1(builtIn(text).text));
}

QString GridLocalizer::text(const QString& id, const QString& builtIn) const
{
    // A missing identifier in the selected language also falls back to the built-in text.
    if (!active_ || current_ < 0) return builtIn;
    return texts_[current_].value(id, builtIn);
}

} // namespace pcp::ui
