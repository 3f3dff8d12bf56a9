/*
 * Declares BadProgram, which hands its ProgramDefinition back by value.
 */
#pragma once
ProgramDefinition BadProgram();
