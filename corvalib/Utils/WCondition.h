#pragma once
// Condition expressions of the event maps, decided against a table of named 32-bit integers.
//
// One condition per text, in one of three forms (blanks between tokens are optional):
//   operand op operand    operands are names or base-10 integers; op is one of
//                         == != < <= > >=; absent names count as 0; "2.9" reads as 2
//   name                  true when the name is present and not 0
//   ! name                true when the name's value is 0 (an absent name also gives true)
// Names are letters, digits and '_' (case-sensitive), not starting with a digit.

class WMapping;

// Decides the condition. The text must be writable: each name and number is terminated in place
// while it is looked up, and every character is put back before the call returns, so the text is
// byte for byte unchanged afterwards. A malformed condition gives false and logs nothing; when
// outFailure is given it is set to null at the start and, for a malformed condition, to the
// token where reading failed (the end of the text when a token is missing).
bool EvaluateCondition(char* text, const WMapping& mapping, char** outFailure);
