# Sources of the payment channels and their forms, added to paxtide_core.
find_package(pugixml REQUIRED)
set(PAXTIDE_CHANNEL_LIBS pugixml::pugixml)
target_sources(paxtide_core PRIVATE
  channels/host_thread.cpp
  channels/channel_support.cpp
  channels/whole_number.cpp
  channels/refund_steps.cpp
  channels/pay_object.cpp
  channels/yjpay_channel.cpp
  channels/yjpay_reply.cpp
  channels/state_tables.cpp
  channels/jkzldmf_transport.cpp
  channels/jkzldmf_channel.cpp
  channels/jkzldmf_channel_parts.cpp
  channels/jkzldmf_reply.cpp
  channels/jkzldmf_channel_orders.cpp
  channels/yl_client.cpp
  channels/soap_client.cpp
  channels/vendor_pay_object.cpp
  channels/btpay_channel.cpp
  channels/btpay_reply.cpp
  channels/ah_pay_object.cpp
  channels/ahlean_channel.cpp
  channels/ahlean_reply.cpp
  channels/ahlean_worker.cpp
  channels/ahunion_channel.cpp
  channels/ahunion_reply.cpp
  channels/pending_channels.cpp
  forms/simulation_form.cpp
  forms/polling_form.cpp
  forms/polling_styles.cpp
  forms/ahlean_waiting_form.cpp
  forms/plain_waiting_form.cpp
)
