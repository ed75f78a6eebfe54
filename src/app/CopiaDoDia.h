#pragma once

#include <QString>

#include <functional>

// The copy of the day (local mode, first start of the day), made behind the
// login: the services API backs up the open database on a worker thread
// while the clerk logs in and works; the main window's status bar shows its
// progress, and a failure is told once the login is done.
namespace copiadodia {

// The program asks for it at start-up: the copy starts once the engine has
// opened the database (when the login is on screen). Does nothing in network
// or on-line mode, without copies to keep, or when today's copy is there.
void pedeAoAbrir();
// The engine has opened the database (called on the main thread).
void bancoAberto();
bool emAndamento();
// Waits for a copy under way (the end of the program, and the procedures
// that replace or copy the database file, wait for it first).
void aguarda();
// Tells a failure kept while the login was on screen.
void avisaFalhaPendente();
// Called on the worker thread with each line the engine writes.
void defineVigia(std::function<void(const QString &)> vigia);

} // namespace copiadodia
