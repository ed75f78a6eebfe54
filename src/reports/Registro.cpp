#include "app/Abertura.h"
#include "reports/Catalogo.h"
#include "reports/JanelaHistorico.h"
#include "reports/Lancador.h"
#include "reports/RelatoriosEstoque.h"

// Windows and reports of this folder, registered with the main window.
namespace reports {

void registraRelatorios()
{
    for (const ItemRelatorio &item : catalogo()) {
        const relatorio::Definicao definicao = item.definicao;
        abertura::registraRelatorio(item.menu, [definicao](const QString &caption) { lanca(definicao, caption); });
    }
    registraRelatoriosEstoque();
    // The change history opens on the current month's changes.
    abertura::registraJanela(QStringLiteral("TFrm_Historico"), [](QWidget *owner) -> QDialog * {
        auto *janela = new TFrm_Historico(owner);
        janela->Botao_PesquisarClick();
        return janela;
    });
}

} // namespace reports
