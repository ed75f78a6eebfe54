#pragma once

#include "platform/widgets/Mensagens.h"

#include <QList>
#include <QStringList>

namespace testing {

// Installs itself as the message responder while alive: records every box
// and answers questions from a queue (Yes when the queue is empty, unless
// told otherwise).
class ScriptedMessages
{
public:
    ScriptedMessages()
    {
        mensagens::instalaResponder([this](const mensagens::Caixa &c) {
            boxes.append(c);
            if (c.tipo != mensagens::Tipo::Pergunta)
                return true;
            if (!answers.isEmpty())
                return answers.takeFirst();
            return defaultAnswer;
        });
    }
    ~ScriptedMessages() { mensagens::removeResponder(); }

    QStringList texts() const
    {
        QStringList t;
        for (const auto &b : boxes)
            t << b.texto;
        return t;
    }
    QString last() const { return boxes.isEmpty() ? QString() : boxes.last().texto; }
    void clear() { boxes.clear(); }

    QList<mensagens::Caixa> boxes;
    QList<bool> answers;
    bool defaultAnswer = true;
};

} // namespace testing
