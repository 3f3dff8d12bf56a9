// A main that does more than run the program's definition.
int main() {
  qm::PrepareSomething();
  return qm::RunProgram(qm::BadProgram(), qm::OpenTerminal);
}
