// A minimal add-on for ImageTest: one function and one variable of its own,
// and a reference to a function the loading executable provides.

extern "C" int qm_test_host_value(void);

extern "C" int qm_test_add_on_value(void)
{
	return qm_test_host_value() + 1;
}

extern "C" {
int qm_test_add_on_data = 5;
}
