/*
 * Keeps the item editor's date fields consistent. The validity label is a base date plus
 * DIAS_VALIDADE, where CALCULA_VALIDADE_SOBRE picks the slaughter date or the label date as the
 * base. The order's slaughter dates are read into Q_DataAbateLote, and the traceability code is
 * asked of the server through Q_Rastreabilidade whenever the slaughter date changes. Each method
 * works on the dialog's current item row through d_.item and writes through define and limpa, so a
 * value that is already there leaves the row unchanged. AtualizaDataAbateItem relies on
 * AbreDatasAbateOrdem having opened Q_DataAbateLote, which cbIMPRIME_RASTREABILIDADEClick does
 * right before calling it.
 */
#include "dialogs/TItemDatas.h"

#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheItem.h"
#include "dialogs/TItemEditorApoio.h"
#include "order/TAbaItensProduzir.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/language.h"

namespace pcp {

using namespace item_editor;

namespace {

// The casts give each bound parameter a fixed type for the server function. The single result
// column is read back by its alias RASTREABILIDADE.
const char* const SQL_RASTREABILIDADE = R"SQL(/*PRG# 7180*/
SELECT PKG_PARAMETROS.FORMATA_COD_RASTREABILIDADE(CAST(:codigo_empresa AS numeric), CAST(:sif AS varchar),
         CAST(:data_abate AS timestamp), CAST(:numero_lote AS varchar)) RASTREABILIDADE)SQL";

// The distinct slaughter dates of the order's raw material, earliest first; rows without a date
// are left out.
const char* const SQL_DATA_ABATE_LOTE = R"SQL(/*PRG #7180*/
SELECT OP.DATA_ABATE, COUNT(*) OVER () QUANTIDADE_DATAS_DIFERENTES
  FROM OLVEN_PCP.ORDEM_PRODUCAO OP
 WHERE OP.ID_TABELA_PCP = :id_tabela_pcp
   AND OP.DATA_ABATE IS NOT NULL
 GROUP BY OP.DATA_ABATE
 ORDER BY OP.DATA_ABATE)SQL";

} // namespace

// Both queries are parented to the dialog, so the dialog owns them. The confirmation text is
// registered under a key because CalculaRastreabilidade looks it up with str.
TItemDatas::TItemDatas(TF_ProgramacaoOrdemProducaoDetalheItem& dialogo) : d_(dialogo)
{
    auto consulta = [this](const char* name, const char* sql) {
        auto* q = new db::Query(&d_);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromUtf8(sql));
        return q;
    };
    Q_Rastreabilidade = consulta("Q_Rastreabilidade", SQL_RASTREABILIDADE);
    Q_DataAbateLote = consulta("Q_DataAbateLote", SQL_DATA_ABATE_LOTE);
    d_.translator()->string(QStringLiteral("AtualizaRastreabilidade"),
                            {"Deseja atualizar o campo Rastreabilidade?", "¿Desea actualizar el campo Trazabilidad?",
                             "Update the traceability code?"});
}

// Any CALCULA_VALIDADE_SOBRE other than A, including an empty one, selects the label date.
bool TItemDatas::validadeSobreAbate() const
{
    return d_.item(QStringLiteral("CALCULA_VALIDADE_SOBRE")).asString() == QLatin1String("A");
}

// Returns the raw field value, which may be null; every caller checks isNullOrEmpty before using
// it as a date.
db::Variant TItemDatas::dataBase() const
{
    return d_.item(validadeSobreAbate() ? QStringLiteral("DATA_ABATE") : QStringLiteral("DATA_ETIQUETA")).value();
}

// The label, the date, the days caption and the spin edit share one visibility flag, which needs
// both a base and a day count. For example, a base date with DIAS_VALIDADE 30 shows the date
// thirty calendar days later as dd/MM/yyyy.
void TItemDatas::exibeValidade(const db::Variant& base)
{
    const db::Variant dias = d_.item(QStringLiteral("DIAS_VALIDADE")).value();
    const bool mostra = !base.isNullOrEmpty() && !dias.isNullOrEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{d_.lbNomeDataValidade, d_.lbDataValidade, d_.lblDiasValidade,
                                                      d_.spnDiasValidade})
        w->setVisible(mostra);
    d_.lbDataValidade->setText(
        mostra ? base.toDate().addDays(qint64(numero(dias))).toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void TItemDatas::MostraDataValidade()
{
    exibeValidade(dataBase());
}

// Leaving the label date matters only when validity counts from it; with validity from slaughter,
// AdrockDBDateTimeEdit4Exit refreshes the display instead.
void TItemDatas::AdrockDBDateTimeEdit3Exit()
{
    if (validadeSobreAbate()) return;
    // The spin edit shows the item's days again.
    d_.spnDiasValidade->setText(d_.item(QStringLiteral("DIAS_VALIDADE")).asString());
    exibeValidade(d_.item(QStringLiteral("DATA_ETIQUETA")).value());
}

// The traceability code depends on the slaughter date, so it is recomputed first whatever the
// validity basis. The validity refresh follows only when validity counts from slaughter.
void TItemDatas::AdrockDBDateTimeEdit4Exit()
{
    CalculaRastreabilidade();
    if (!validadeSobreAbate()) return;
    d_.spnDiasValidade->setText(d_.item(QStringLiteral("DIAS_VALIDADE")).asString());
    exibeValidade(d_.item(QStringLiteral("DATA_ABATE")).value());
}

// Unlike exibeValidade, only the date text is refreshed and visibility stays as last set; a
// missing base or day count empties the label.
void TItemDatas::spnDiasValidadeExit()
{
    const db::Variant base = dataBase();
    const db::Variant dias = d_.item(QStringLiteral("DIAS_VALIDADE")).value();
    d_.lbDataValidade->setText(base.isNullOrEmpty() || dias.isNullOrEmpty()
                                   ? QString()
                                   : base.toDate().addDays(qint64(numero(dias))).toString(QStringLiteral("dd/MM/yyyy")));
}

// Closing first makes the new ID_TABELA_PCP take effect on reopening. The query stays open for
// possuiDatasAbate and AtualizaDataAbateItem.
void TItemDatas::AbreDatasAbateOrdem()
{
    Q_DataAbateLote->close();
    Q_DataAbateLote->paramByName(QStringLiteral("id_tabela_pcp")).setValue(d_.item(QStringLiteral("ID_TABELA_PCP")).value());
    Q_DataAbateLote->open();
}

// The window count runs after GROUP BY, so every row carries the number of distinct dates and
// reading it on the current row is enough. A closed or empty query counts as no dates.
bool TItemDatas::possuiDatasAbate() const
{
    return Q_DataAbateLote->active() && !Q_DataAbateLote->isEmpty()
           && numero(Q_DataAbateLote->fieldByName(QStringLiteral("QUANTIDADE_DATAS_DIFERENTES")).value()) >= 1;
}

// Gives the item the earliest slaughter date of the order (the query's first row), but only when
// printing traceability is checked. editaItem runs before the SITUACAO test, so an item with
// SITUACAO C still enters editing but gets no new date.
void TItemDatas::AtualizaDataAbateItem()
{
    if (!possuiDatasAbate() || !d_.cbIMPRIME_RASTREABILIDADE->isChecked()) return;
    d_.editaItem();
    if (d_.item(QStringLiteral("SITUACAO")).asString() == QLatin1String("C")) return;
    Q_DataAbateLote->first();
    define(d_.item(QStringLiteral("DATA_ABATE")), Q_DataAbateLote->fieldByName(QStringLiteral("DATA_ABATE")).value());
    CalculaRastreabilidade();
}

// An item without a slaughter date has its code cleared. Otherwise the server gets the company,
// the SIF, the slaughter date and the order's slaughter lot number taken from the items tab.
void TItemDatas::CalculaRastreabilidade()
{
    db::Field& rastreabilidade = d_.item(QStringLiteral("RASTREABILIDADE"));
    const db::Variant abate = d_.item(QStringLiteral("DATA_ABATE")).value();
    if (abate.isNullOrEmpty()) {
        limpa(rastreabilidade);
        return;
    }
    TAbaItensProduzir& itens = *d_.editor_.TabItensProduzir;
    Q_Rastreabilidade->close();
    Q_Rastreabilidade->paramByName(QStringLiteral("codigo_empresa")).setValue(d_.item(QStringLiteral("CODIGO_EMPRESA")).value());
    Q_Rastreabilidade->paramByName(QStringLiteral("sif")).setValue(d_.item(QStringLiteral("SIF")).value());
    Q_Rastreabilidade->paramByName(QStringLiteral("data_abate")).setValue(abate);
    Q_Rastreabilidade->paramByName(QStringLiteral("numero_lote"))
        .setValue(itens.NumeroLoteAbateOrdem(d_.item(QStringLiteral("ID_TABELA_PCP")).value()));
    Q_Rastreabilidade->open();
    const db::Variant codigo = Q_Rastreabilidade->fieldByName(QStringLiteral("RASTREABILIDADE")).value();
    // A code typed by hand is replaced only when the user agrees; a locked one silently.
    if (!rastreabilidade.value().isNullOrEmpty() && d_.DBEdit18->isEnabled()
        && ui::MessageDlg(d_.translator()->str(QStringLiteral("AtualizaRastreabilidade")), ui::MsgType::Confirmation,
                          ui::Button::Yes | ui::Button::No)
               != ui::mrYes)
        return;
    // Reached when the field was empty, when its edit is disabled, or when the user answered Yes;
    // define skips the write when the server returns the code already stored.
    define(rastreabilidade, codigo);
}

// A change of the check while the dialog is hidden touches nothing. The flag is stored as 1 or 0.
// Checking loads the order's dates and fills the earliest one; unchecking clears both the
// slaughter date and the code.
void TItemDatas::cbIMPRIME_RASTREABILIDADEClick()
{
    if (!d_.isVisible()) return;
    d_.editaItem();
    const bool imprime = d_.cbIMPRIME_RASTREABILIDADE->isChecked();
    define(d_.item(QStringLiteral("IMPRIME_RASTREABILIDADE")), db::Variant(imprime ? 1 : 0));
    if (imprime) {
        AbreDatasAbateOrdem();
        AtualizaDataAbateItem();
    } else {
        limpa(d_.item(QStringLiteral("DATA_ABATE")));
        limpa(d_.item(QStringLiteral("RASTREABILIDADE")));
    }
}

// The slaughter-date panel locks only when the check is on and the order's OPERACAO is R. The
// Botao colour marks the two locked edits, and Janela restores the default style.
void TItemDatas::DBCheckDataAbateProducaoClick()
{
    const bool bloqueia = d_.DBCheckDataAbateProducao->isChecked()
                          && d_.ordem(QStringLiteral("OPERACAO")).toString() == QLatin1String("R");
    d_.pnlDataAbate->setEnabled(!bloqueia);
    pinta(d_.AdrockDBDateTimeEdit4, bloqueia ? Cor::Botao : Cor::Janela);
    pinta(d_.DBEdit18, bloqueia ? Cor::Botao : Cor::Janela);
}

} // namespace pcp
