int main() {
  return qm::RunProgram(qm::BadProgram(), qm::OpenTerminal);
}
