#pragma once
// Releasing an order's schedule for production, and undoing it: the order editor's toolbar
// command B_LiberarProgramacao, which the scheduling list also drives for its marked orders.
//
// What the command does is decided by the order's LIBERADO as the row holds it (0 or null:
// release; otherwise undo), never by the button's caption, which is in the user's language.
// Called with the list's own button as sender the command asks nothing, shows no login and
// does not save the header: the list asked once for all its orders.
//
// Writes: the order's release columns and its history row go in one transaction that first
// locks the order and reads its stage again; a stage another session changed since the row was
// read is refused. A release also copies the receptions' sanitary certificates to the order's
// raw materials in that transaction (without a release, that copy runs on its own). After the
// commit the row takes the written release columns as read, so that its next post is not taken
// for another session's change.

#include "platform/db/query.h"

#include <QObject>
#include <QString>

namespace pcp {

class TF_ProgramacaoOrdemProducaoDetalhe;

class TLiberacaoProgramacao : public QObject {
    Q_OBJECT
public:
    explicit TLiberacaoProgramacao(TF_ProgramacaoOrdemProducaoDetalhe& editor);

    // A row for :USUARIO with :TIPO_PERMISSAO or 'A' (all).
    db::Query* Q_PermissaoUsuario;
    // The order's items of export product lines with their sales order (the item's, else the
    // order's, else 0).
    db::Query* Q_ValidaOV_OP;

    // Releases or undoes the release of the editor's order (the list's current row).
    void B_LiberarProgramacaoClick(QObject* Sender);

    // `usuario` holds permission `tipo` ("L" release, "D" undo) or "A".
    bool PermissaoUsuario(const QString& usuario, const QString& tipo);
    // The permission login (owner `owner`) and the permission check of who logged in: the
    // refusals are told ("ATENÇÃO! Informe usuário e senha corretamente!" or `recusa`) and
    // abort silently (ui::Abort).
    void ExigePermissao(QWidget* owner, const QString& tipo, const QString& recusa);

    // Aborts (after the warning) when an export product of the order has no sales order.
    void ValidaOrdemVendaExportacao(double idTabelaPcp);
    // Some raw material of the order has no slaughter date.
    bool ValidaDataAbateMaterial(double idTabelaPcp);

    // The caption and hint that fit an order with this release state, in the screen's language.
    QString Caption(bool liberado) const;
    QString Hint(bool liberado) const;
    // Sets the editor's button to the state of its row.
    void AplicaCaption();

    // The texts of the command (the list uses the same refusals).
    QString texto(const QString& nome) const;

private:
    void desfazer(bool daLista);
    void liberar(bool daLista);
    // The release (true) or undo of the row's order in one transaction, with its history row and,
    // for a release, the certificates; refused when the stored stage is not the row's.
    void grava(bool liberar);
    void atualizaCertificado(double idTabelaPcp);
    void salvaCabecalho();
    db::Field& campo(const char* nome) const;
    double idOrdem() const;

    TF_ProgramacaoOrdemProducaoDetalhe& editor_;
};

} // namespace pcp
