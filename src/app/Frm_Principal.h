#pragma once

#include <QMainWindow>

class QLabel;

// The main window: the program's only non-modal window.
class TFrm_Principal : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrm_Principal(QWidget *parent = nullptr);
    ~TFrm_Principal() override;

    QLabel *LabelAno2 = nullptr;

    // Sets the caption, chooses the connection mode and opens the database.
    void FormCreate();

private:
    void criaControles();
};

extern TFrm_Principal *Frm_Principal;
