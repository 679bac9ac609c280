#pragma once

class QPlainTextEdit;

// Commits a syllable the input method is still composing in `editor`, so that
// text read right after holds everything the agent typed (a Korean syllable
// stays "being composed" until the next key). Call before reading text to send
// or save.
void CommitComposition(QPlainTextEdit* editor);
