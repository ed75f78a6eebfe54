#pragma once

namespace fb {
class Connection;
}

namespace demo {

// Fills an empty database with a small, realistic sample of every register
// and document. Refuses a database that already holds registers.
void preenche(fb::Connection &c);

} // namespace demo
