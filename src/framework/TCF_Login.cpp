/*
 * Builds the login form inside TFilter5's ClientArea. A grid holds an icon spanning three rows, a
 * prompt, and the user and password edits, each with its label as buddy. The form also creates its
 * own Database named Database_Login, with this form as parent, and sets the label captions in
 * three languages.
 */
#include "framework/TCF_Login.h"

#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace pcp {

TCF_Login::TCF_Login(QWidget* parent) : TFilter5(parent)
{
    auto* grid = new QGridLayout(ClientArea);
    Image1 = new QLabel(ClientArea);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(48, 48));
    Label1 = new QLabel(QStringLiteral("Digite o nome e a Senha do Usuário"), ClientArea);
    Label2 = new QLabel(QStringLiteral("Usuário"), ClientArea);
    Edit1 = new QLineEdit(ClientArea);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label3 = new QLabel(QStringLiteral("Senha"), ClientArea);
    Edit2 = new QLineEdit(ClientArea);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    // the password is typed in lower case
    ui::connect(Edit2, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toLower()) {
            const int pos = Edit2->cursorPosition();
            Edit2->setText(t.toLower());
            Edit2->setCursorPosition(pos);
        }
    });
    grid->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(Label1, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(Edit1, 1, 2);
    grid->addWidget(Label3, 2, 1);
    grid->addWidget(Edit2, 2, 2);
    Label2->setBuddy(Edit1);
    Label3->setBuddy(Edit2);

    Database_Login = new db::Database(QStringLiteral("Database_Login"), this);

    siLang->caption(Label1, {"Digite o nome e a Senha do Usuário", "Digite el nombre y la Contraseña del Usuario",
                             "Type the User's name and Password"});
    siLang->caption(Label2, {"Usuário", "Usuario", "User"});
    siLang->caption(Label3, {"Senha", "Contraseña", "Password"});
}

} // namespace pcp
