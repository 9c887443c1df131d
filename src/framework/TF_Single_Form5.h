#pragma once
// The simple screen: "Sair" on the toolbar strip (also Esc), sizeable, Enter moving to the next
// field (a memo keeps its Enter; a grid moves to its next column).

#include "framework/TF_Global_Form5.h"

class QMenu;

namespace pcp {

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    ui::ToolButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

    void B_SairClick();
    void Sair1Click();

protected:
    void FormCreate();
};

} // namespace pcp
