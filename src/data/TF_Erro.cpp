/*
 * Runs the error screen. Translate takes the escaped exception and turns it into text. Most errors
 * are shown in a modal frameless window with the server's wording for users, and the raw or
 * technical text is kept for the copy menu. A text that mentions CTB_ONLINE takes another path:
 * the accounting inconsistencies are recorded on the server, listed in their own screen and then
 * cleared, even when listing throws. The OK button, both Enter keys and the Fechar item all end in
 * SpeedButton1Click.
 */
#include "data/TF_Erro.h"

#include "data/TF_ProcessarContabilizacaoInconsistencia.h"
#include "data/utilities.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "platform/ui/toolbar.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

namespace pcp {

TF_Erro::TF_Erro(QWidget* parent) : ui::Screen(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    // With no frame, the border comes from the style sheet below, and the window closes only
    // through the button, the Enter shortcuts or the menu.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setStyleSheet(QStringLiteral("TF_Erro { border: 1px solid #1f3a93; }"));
    resize(440, 220);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    Image1 = new QLabel(this); // background band
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedHeight(4);
    Image1->setStyleSheet(QStringLiteral("background: #1f3a93;"));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("color: navy; background: white;"));
    // The custom policy replaces the editor's own context menu with PopupMenu1, which the lambda
    // below opens at the click point mapped to screen coordinates.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    SpeedButton1 = new ui::ToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    layout->addWidget(Image1);
    layout->addWidget(Image2, 0, Qt::AlignLeft);
    layout->addWidget(Memo1, 1);
    layout->addWidget(SpeedButton1, 0, Qt::AlignRight);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    // Enter closes the screen wherever the focus is (the memo is read-only)
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        enter->setContext(Qt::WindowShortcut);
        ui::connect(enter, &QShortcut::activated, this, &TF_Erro::SpeedButton1Click);
    }

    ui::connect(SpeedButton1, &QAbstractButton::clicked, this, &TF_Erro::SpeedButton1Click);
    ui::connect(Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    ui::connect(Copiarinformaestcnicas1, &QAction::triggered, this, &TF_Erro::Copiarinformaestcnicas1Click);
    ui::connect(Memo1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupMenu1->popup(Memo1->mapToGlobal(p)); });

    siLang = new ui::Translator(this);
    // Each caption lists its texts in the order Portuguese, Spanish, English.
    siLang->caption(this, {"Mensagem", "Mensaje", "Message"});
    siLang->caption(Copiarinformaestcnicas1, {"Copiar informações técnicas", "Copiar informaciones técnicas",
                                              "Copy technical information"});
    siLang->caption(Fechar1, {"Fechar", "Cerrar", "Close"});
}

namespace {

// What support staff need of an error: the failure behind a message of the module's own, or the
// raw text itself.
QString technicalText(std::exception_ptr error, const QString& message)
{
    // A null exception has nothing to inspect, so the displayed message is also the technical one.
    if (!error) return message;
    try {
        // Rethrowing is the only way to learn an exception_ptr's type. An AppError with technical
        // text yields that text; an AppError without it, or any other exception, falls through to
        // the message.
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        if (!e.technical().isEmpty()) return e.technical();
    } catch (...) {
    }
    return message;
}

} // namespace

void TF_Erro::Translate(std::exception_ptr error)
{
    const QString message = ui::exceptionText(error);
    // Any message containing CTB_ONLINE takes the accounting path below; every other message is
    // shown on this screen.
    if (!message.contains(QLatin1String("CTB_ONLINE"))) {
        sMensagemTecnica = technicalText(error, message);
        // The server chooses the text for users. Without a session that can answer (a hand-over
        // that failed, a lost connection, a transaction the error aborted) there is no server to
        // ask, and the error screen never opens a connection of its own: the raw text is shown.
        db::Database& d = sharedDatabase();
        QString forUsers = message;
        // Three checks must pass before the query runs: the wrapper sees a connection, libpq
        // reports it as OK, and no transaction has failed. Inside a failed transaction, PostgreSQL
        // refuses every statement until rollback.
        if (d.isConnected() && PQstatus(d.handle()) == CONNECTION_OK && PQtransactionStatus(d.handle()) != PQTRANS_INERROR)
            forUsers = d.scalar(QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem"), {{QStringLiteral("1"), message}})
                           .toString();
        Memo1->setPlainText(forUsers);
        // The screen is shown modally, and SpeedButton1Click ends it with mrOk.
        ui::dialogs().showModal(*this);
        return;
    }

    // The online accounting refused a posting: record its inconsistencies, list them, clear them.
    db::Database& d = sharedDatabase();
    // The inconsistencies are recorded before the list opens, because the list query reads
    // olven_fis.inconsistencia_contabilizacao.
    d.exec(QStringLiteral("SELECT pkg_inconsistencia_contabil.grava_inconsistencia()"));
    // Clearing resets the server-side state and deletes the rows, so the next refused posting
    // starts from an empty list.
    auto clear = [&d] {
        d.exec(QStringLiteral("SELECT pkg_inconsistencia_contabil.zera_inconsistencia()"));
        d.exec(QStringLiteral("DELETE FROM olven_fis.inconsistencia_contabilizacao"));
    };
    try {
        auto list = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
        // Closing first makes open run the query again rather than keep any earlier result.
        list->Q_Inconsistencia->close();
        list->Q_Inconsistencia->open();
        // An empty list shows no screen at all, but the rows are still cleared below.
        if (!list->Q_Inconsistencia->isEmpty()) ui::dialogs().showModal(*list);
    } catch (...) {
        clear();
        throw;
    }
    clear();
}

void TF_Erro::SpeedButton1Click()
{
    // Does nothing while the screen is hidden, so a stray OK or Enter sets no modal result.
    if (isVisible()) setModalResult(ui::mrOk);
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    // The clipboard receives a header, the shown text, a blank line, a second header and
    // sMensagemTecnica, joined by newlines. sMensagemTecnica is set only on the non-accounting
    // path of Translate.
    ui::dialogs().setClipboardText(QStringList{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(),
                                               QString(), QStringLiteral("****** Mensagem Técnica ******"),
                                               sMensagemTecnica}
                                       .join(u'\n'));
}

} // namespace pcp
