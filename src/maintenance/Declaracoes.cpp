#include "maintenance/Declaracoes.h"

namespace manutencao {

QStringList sql(QStringView texto)
{
    if (texto.startsWith(u'\n'))
        texto = texto.mid(1);
    QStringList linhas;
    for (QStringView linha : texto.split(u'\n'))
        linhas << linha.toString();
    return linhas;
}

QVector<dados::Campo> comCarimbos(QVector<dados::Campo> campos)
{
    campos << dados::Campo::texto(u"DIGITADO"_s, 100, u"Digitado por :"_s)
           << dados::Campo::texto(u"ALTERADO"_s, 100, u"Última alteração realizada por :"_s);
    return campos;
}

Controle codigoAutomatico(const QString &campo, const QRect &lugar, const QString &rotulo)
{
    return {.nome = u"ddd"_s, .campo = campo, .rotulo = rotulo, .lugar = lugar, .pulaTab = true,
            .sempreSomenteLeitura = true};
}

QVector<Controle> referencia(const Referencia &r)
{
    const int topoBotao = r.topoBotao >= 0 ? r.topoBotao : r.topo - 1;
    return {
        {.nome = r.caixa, .campo = r.campo, .rotulo = u"Código"_s, .lugar = {r.esquerda, r.topo, 100, 20}},
        {.nome = r.combo, .tipo = TipoControle::Lookup, .campo = r.campo, .rotulo = r.rotulo,
         .lugar = {r.esquerda + 102, r.topo, 335, 21}, .lista = r.lista},
        {.nome = r.botao, .tipo = TipoControle::BotaoLookup, .campo = r.campo, .rotulo = u"Alt+&"_s + r.tecla,
         .lugar = {r.esquerda + 440, topoBotao, 60, 21}, .janela = r.janela, .listaAtualizada = r.lista},
    };
}

QVector<Controle> controlesFoto(const QString &aba)
{
    using enum TipoControle;
    return {
        {.nome = u"Image1"_s,             .tipo = Foto,                                       .lugar = {208, 20, 289, 301},   .aba = aba},
        {.nome = u"Botao_Inserir_Foto"_s, .tipo = Botao, .rotulo = u" Escolha Foto     "_s, .lugar = {208, 331, 289, 22},  .aba = aba},
        {.nome = u"Botao_Ver_FOTO"_s,     .tipo = Botao, .rotulo = u"Ver Foto"_s,           .lugar = {-500, -500, 89, 25}, .aba = aba, .visivel = false},
    };
}

} // namespace manutencao
