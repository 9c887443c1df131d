#pragma once
// Texts of the grid and editor components (menus, group-by box, footer menu, dialogs) in the
// user's language, loaded from an INI translation file: one section per language, one
// "identifier=text" line per text. Components ask text(id, builtIn); while inactive they keep
// their built-in texts.

#include <QHash>
#include <QString>
#include <QStringList>

namespace pcp::ui {

// The built-in texts of the grids. Each is asked of the localizer under the identifier the
// translation files use for it; without a translation the grid shows the English built-in.
enum class GridText {
    GroupByBoxHint,     // the empty group-by box
    NoData,             // a grid without rows
    GroupByThisField,   // column menu
    RemoveFromGrouping,
    GroupByBox,
    Footer,
    BestFit,
    BestFitAllColumns,
    FullExpand,
    FullCollapse,
    SummaryNone,        // footer menu
    SummarySum,
    SummaryMin,
    SummaryMax,
    SummaryCount,
    SummaryAverage,
};
// The identifier of a text in the translation file ("scxGridNoDataInfoText").
QString gridTextId(GridText text);
// The text in the localizer's language, else the built-in one.
QString gridText(GridText text);

class GridLocalizer {
public:
    static GridLocalizer& instance();

    // Reads the file; false when it cannot be read (the localizer stays as it was).
    bool loadFromFile(const QString& path);
    QStringList languages() const { return languages_; }
    // Selects a language by index (0-based); an index past the end selects the last one.
    void selectLanguage(int index);
    void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }
    void clear();

    QString text(const QString& id, const QString& builtIn) const;

private:
    QStringList languages_;
    QList<QHash<QString, QString>> texts_;
    int current_ = -1;
    bool active_ = false;
};

} // namespace pcp::ui
