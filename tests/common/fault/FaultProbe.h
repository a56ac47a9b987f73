// A one-operation SOAP service for the fault tests: its server answers
// every call with the fault the test asks for.

//gsoap ns service name: FaultProbe
//gsoap ns service namespace: urn:ardo-fault-probe
//gsoap ns service style: rpc
//gsoap ns service encoding: encoded

int ns__ping(int mode, int* result);
