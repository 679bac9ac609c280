#pragma once

// Shows the wait cursor while any database statement runs, so the agent sees
// why the window does not answer for that moment.
namespace StatementCursor {
void install();
} // namespace StatementCursor
