#pragma once

// Shows the busy cursor (the arrow with a busy mark) while any database
// statement runs, so the agent sees that the database is being asked; the
// window keeps answering meanwhile.
namespace StatementCursor {
void install();
} // namespace StatementCursor
