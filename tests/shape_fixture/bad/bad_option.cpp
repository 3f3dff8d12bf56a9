// Calls InputLine first, then compares LibText exactly, so "y" gives false.
bool Ask(Frame& f) {
  f.InputLine();
  return f.LibText == "Y";
}
