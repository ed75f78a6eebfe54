#include "maintenance/Declaracoes.h"

namespace manutencao {

Controle controle(const QString &nome, TipoControle tipo, const QString &campo, const QString &rotulo,
                  const QRect &lugar, const QString &aba)
{
    Controle c;
    c.nome = nome;
    c.tipo = tipo;
    c.campo = campo;
    c.rotulo = rotulo;
    c.lugar = lugar;
    c.aba = aba;
    return c;
}

Controle codigoAutomatico(const QString &campo, const QRect &lugar)
{
    Controle c = controle(QStringLiteral("ddd"), TipoControle::Edit, campo, QStringLiteral("Código"), lugar);
    c.sempreSomenteLeitura = true;
    c.pulaTab = true;
    return c;
}

Controle comboLookup(const QString &campo, const QString &rotulo, const QString &lista, const QRect &lugar)
{
    Controle c = controle(QStringLiteral("C91J"), TipoControle::Lookup, campo, rotulo, lugar);
    c.lista = lista;
    return c;
}

Controle botaoLookup(const QString &campo, const QString &janela, const QString &lista, const QRect &lugar)
{
    Controle c = controle(QStringLiteral("SpeedButton1"), TipoControle::BotaoLookup, campo, QStringLiteral("Alt+&1"),
                          lugar);
    c.janela = janela;
    c.listaAtualizada = lista;
    return c;
}

} // namespace manutencao
