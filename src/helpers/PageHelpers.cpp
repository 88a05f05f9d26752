// placeholder until the helpers land
