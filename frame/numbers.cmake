set(QM_NUMBER_SOURCES mbf.cpp number_text.cpp picture.cpp)
set(QM_NUMBER_TESTS mbf_test.cpp number_text_test.cpp picture_test.cpp)
