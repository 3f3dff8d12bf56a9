/*
 * Declares GoodProgram, which hands out its definition by const reference.
 */
#pragma once
const ProgramDefinition& GoodProgram();
