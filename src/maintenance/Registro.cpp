#include "app/Abertura.h"
#include "maintenance/Frm_Orgao.h"
#include "maintenance/Frm_Produtos.h"
#include "maintenance/Frm_Usuarios.h"
#include "maintenance/Pessoas.h"
#include "maintenance/TabelasSimples.h"
#include "maintenance/UnidadesSetores.h"

// Windows and reports of this folder, registered with the main window.
namespace maintenance {

void registraJanelas()
{
    abertura::registraJanela(QStringLiteral("TFrm_TipoUnidade"), [](QWidget *owner) -> QDialog * {
        return new TFrm_TipoUnidade(owner);
    });
    abertura::registraJanela(QStringLiteral("TFrm_GruposProdutos"), [](QWidget *owner) -> QDialog * {
        return new TFrm_GruposProdutos(owner);
    });
    abertura::registraJanela(QStringLiteral("TFrm_TipoOperacao"), [](QWidget *owner) -> QDialog * {
        return new TFrm_TipoOperacao(owner);
    });
    abertura::registraJanela(QStringLiteral("TFrm_Unidades"), [](QWidget *owner) -> QDialog * {
        return new TFrm_Unidades(owner);
    });
    abertura::registraJanela(QStringLiteral("TFrm_Setores"), [](QWidget *owner) -> QDialog * {
        return new TFrm_Setores(owner);
    });
    abertura::registraJanela(QStringLiteral("TFrm_Fornecedores"), [](QWidget *owner) -> QDialog * {
        return new TFrm_Fornecedores(owner);
    });
    abertura::registraJanela(QStringLiteral("TFrm_Requisitantes"), [](QWidget *owner) -> QDialog * {
        return new TFrm_Requisitantes(owner);
    });
    abertura::registraJanela(QStringLiteral("TFrm_Usuarios"), [](QWidget *owner) -> QDialog * {
        return new TFrm_Usuarios(owner);
    });
    abertura::registraJanela(QStringLiteral("TFrm_Produtos"), [](QWidget *owner) -> QDialog * {
        return new TFrm_Produtos(owner);
    });
    abertura::registraJanela(QStringLiteral("TFrm_Orgao"), [](QWidget *owner) -> QDialog * {
        return new TFrm_Orgao(owner);
    });
}

} // namespace maintenance
